#pragma once
// Files at wide (Windows) paths, each kept as a real scratch file, so that a
// stream opened on one is a real stream; a path may be made to exist but
// refuse to open.
#include <map>
#include <mutex>
#include <string>

#include "sim/win/fake_journal.h"
#include "win/files.h"

namespace vandrel::winsim {

class FakeFiles final : public win::Files {
  public:
    explicit FakeFiles(FakeJournal& journal);
    ~FakeFiles();
    FakeFiles(const FakeFiles&) = delete;
    FakeFiles& operator=(const FakeFiles&) = delete;

    // Makes an (empty unless given) file exist at `path`.
    void Add(const win::WideString& path, const std::string& content = {});
    // The file exists but cannot be opened.
    void FailOpen(const win::WideString& path);
    // The file's content; empty when there is none.
    std::string Content(const win::WideString& path) const;

    bool Exists(const win::WCHAR* path) override;
    std::FILE* OpenText(const win::WCHAR* path, bool append) override;
    std::FILE* OpenBinaryRead(const win::WCHAR* path) override;

  private:
    struct Entry {
        std::string realPath;
        bool failOpen = false;
    };

    FakeJournal& journal_;
    mutable std::mutex mutex_;
    std::map<win::WideString, Entry> files_;
};

}  // namespace vandrel::winsim
