/*
 * Keeps files as strings in a map keyed by path, so that code using win::BinaryFiles can run
 * without a disk. Opening hands out a number that stands for the path, and writing looks the path
 * up again from it. Tests prepare folders, contents and failures through the other methods, which
 * share one mutex with the file calls. Opening, closing and deleting are journalled before the
 * lock is taken, so failed attempts are recorded too.
 */
#include "sim/win/fake_binary_files.h"

namespace vandrel::winsim {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    // "C:\scans\a.bin" gives "C:\scans"; a bare name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void FakeBinaryFiles::AddFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.insert(folder);
}

void FakeBinaryFiles::Put(const std::string& path, const std::string& content) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The folder is registered as well, so later opens beside this file work without AddFolder.
    folders_.insert(FolderOf(path));
    files_[path] = content;
}

std::optional<std::string> FakeBinaryFiles::Content(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

void FakeBinaryFiles::FailOpen(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    failOpen_.insert(path);
}

void FakeBinaryFiles::FailWritesAfter(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeLimit_ = bytes;
}

void FakeBinaryFiles::FailClose(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failClose_ = fail;
}

size_t FakeBinaryFiles::OpenFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.size();
}

bool FakeBinaryFiles::CanOpen(const std::string& path) const {
    // The caller holds mutex_. Folders are compared as text, so the separators must match those
    // the test used.
    return !path.empty() && folders_.count(FolderOf(path)) && !failOpen_.count(path);
}

win::FileHandle FakeBinaryFiles::Open(const char* path, bool truncate) {
    const std::string name = path ? path : "";
    journal_.Add(std::string(truncate ? "files.create " : "files.openalways ") + name);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!CanOpen(name)) return nullptr;
    // An existing file keeps its content unless truncated; a missing one is created empty in both
    // modes.
    if (truncate || !files_.count(name)) files_[name].clear();
    open_[next_] = name;
    // Handles count up and are not reused, so a closed one is not mistaken for a newer file. Null
    // is left to mean failure.
    return reinterpret_cast<win::FileHandle>(next_++);
}

win::FileHandle FakeBinaryFiles::OpenAlways(const char* path) {
    return Open(path, false);
}

win::FileHandle FakeBinaryFiles::CreateAlways(const char* path) {
    return Open(path, true);
}

bool FakeBinaryFiles::Write(win::FileHandle file, const void* data, win::DWORD bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = open_.find(reinterpret_cast<uintptr_t>(file));
    if (it == open_.end()) return false;
    std::string& content = files_[it->second];
    const auto* begin = static_cast<const char*>(data);
    size_t take = bytes;
    if (writeLimit_)
        take = content.size() >= *writeLimit_
                   ? 0
                   : std::min<size_t>(bytes, *writeLimit_ - content.size());
    content.append(begin, take);
    return take == bytes;
}

bool FakeBinaryFiles::Close(win::FileHandle file) {
    journal_.Add("files.close");
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle is released even when closing is set to fail, so OpenFiles still goes down.
    if (!open_.erase(reinterpret_cast<uintptr_t>(file))) return false;
    return !failClose_;
}

bool FakeBinaryFiles::Delete(const char* path) {
    const std::string name = path ? path : "";
    journal_.Add("files.delete " + name);
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.erase(name) > 0;
}

}  // namespace vandrel::winsim
