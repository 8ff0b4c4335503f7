#pragma once
// Files at narrow paths held in memory: a path opens only inside a folder the
// test made, and creating, writing (after a given number of bytes) and
// closing can each be made to fail.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "sim/win/fake_journal.h"
#include "win/binary_files.h"

namespace vandrel::winsim {

class FakeBinaryFiles final : public win::BinaryFiles {
  public:
    explicit FakeBinaryFiles(FakeJournal& journal) : journal_(journal) {}

    // A folder in which files can be made ("C:\scans", no trailing separator).
    void AddFolder(const std::string& folder);
    void Put(const std::string& path, const std::string& content);
    // The file's content; empty when there is no such file.
    std::optional<std::string> Content(const std::string& path) const;
    // Opening or creating `path` fails.
    void FailOpen(const std::string& path);
    // Writes fail once a file holds `bytes` (the write that would pass them
    // writes up to there and fails).
    void FailWritesAfter(size_t bytes);
    void FailClose(bool fail);
    // Files opened and not yet closed.
    size_t OpenFiles() const;

    win::FileHandle OpenAlways(const char* path) override;
    win::FileHandle CreateAlways(const char* path) override;
    bool Write(win::FileHandle file, const void* data, win::DWORD bytes) override;
    bool Close(win::FileHandle file) override;
    bool Delete(const char* path) override;

  private:
    win::FileHandle Open(const char* path, bool truncate);
    bool CanOpen(const std::string& path) const;

    FakeJournal& journal_;
    mutable std::mutex mutex_;
    std::set<std::string> folders_;
    std::set<std::string> failOpen_;
    std::map<std::string, std::string> files_;
    std::map<uintptr_t, std::string> open_;  // handle -> path
    uintptr_t next_ = 0x100;
    std::optional<size_t> writeLimit_;
    bool failClose_ = false;
};

}  // namespace vandrel::winsim
