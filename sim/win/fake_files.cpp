/*
 * Backs wide paths with scratch files from mkstemp, so the streams handed out are ordinary stdio
 * streams. Add creates and fills the scratch file; the open calls look the path up and open what
 * lies behind it, and a path that was not added stays missing even for writing. Content reads back
 * from disk, so it shows what a writer has flushed or closed. One mutex guards the map, and the
 * open calls journal before they take it.
 */
#include "sim/win/fake_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "win/utf16.h"

namespace vandrel::winsim {

FakeFiles::FakeFiles(FakeJournal& journal) : journal_(journal) {}

FakeFiles::~FakeFiles() {
    for (const auto& [path, entry] : files_) unlink(entry.realPath.c_str());
}

void FakeFiles::Add(const win::WideString& path, const std::string& content) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = files_[path];
    // Adding a path again keeps its scratch file and replaces the content; a refusal set by
    // FailOpen stays in force.
    if (entry.realPath.empty()) {
        std::string name = (std::filesystem::temp_directory_path() / "winsim-file-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) throw std::runtime_error("no scratch file for FakeFiles");
        close(fd);
        entry.realPath = name;
    }
    std::ofstream(entry.realPath, std::ios::binary) << content;
}

void FakeFiles::FailOpen(const win::WideString& path) {
    // Add takes the same non-recursive mutex, so it has to finish before the lock below. It also
    // leaves the file empty.
    Add(path);
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path].failOpen = true;
}

std::string FakeFiles::Content(const win::WideString& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return {};
    std::ifstream in(it->second.realPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FakeFiles::Exists(const win::WCHAR* path) {
    const win::WideString name = path ? path : win::WideString();
    journal_.Add("files.exists " + win::NarrowUtf8(name));
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.count(name) != 0;
}

std::FILE* FakeFiles::OpenText(const win::WCHAR* path, bool append) {
    const win::WideString name = path ? path : win::WideString();
    journal_.Add(std::string(append ? "files.append " : "files.write ") + win::NarrowUtf8(name));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = files_.find(name);
    if (it == files_.end() || it->second.failOpen) return nullptr;
    return std::fopen(it->second.realPath.c_str(), append ? "a" : "w");
}

std::FILE* FakeFiles::OpenBinaryRead(const win::WCHAR* path) {
    const win::WideString name = path ? path : win::WideString();
    journal_.Add("files.read " + win::NarrowUtf8(name));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = files_.find(name);
    if (it == files_.end() || it->second.failOpen) return nullptr;
    return std::fopen(it->second.realPath.c_str(), "rb");
}

}  // namespace vandrel::winsim
