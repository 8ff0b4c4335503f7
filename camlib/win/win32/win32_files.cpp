/*
 * Tests whether paths exist and opens C streams at wide paths; the caller owns the stream and gets
 * null when the open fails.
 */
#if defined(_WIN32)
#include <windows.h>

#include <cstdio>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

class Win32FilesBody final : public Files {
  public:
    bool Exists(const WCHAR* path) override {
        // A folder counts as existing too.
        return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    }
    std::FILE* OpenText(const WCHAR* path, bool append) override {
        // Without append, existing contents are discarded.
        return ::_wfopen(path, append ? L"at" : L"wt");
    }
    std::FILE* OpenBinaryRead(const WCHAR* path) override { return ::_wfopen(path, L"rb"); }
};

}  // namespace

Files& Win32Files() {
    static auto* body = new Win32FilesBody;
    return *body;
}

}  // namespace vandrel::win
#endif
