/*
 * Opens, writes, closes and deletes files at narrow paths through the ANSI Win32 calls. A handle
 * from either open method goes to Write and finally to Close, which the caller owes it; the object
 * itself keeps no state.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_plugin_seams.h"

namespace vandrel::win {
namespace {

FileHandle Wrap(HANDLE file) {
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, which a null test would miss, so it
    // becomes null here.
    return file == INVALID_HANDLE_VALUE ? nullptr : reinterpret_cast<FileHandle>(file);
}

class Win32BinaryFilesBody final : public BinaryFiles {
  public:
    FileHandle OpenAlways(const char* path) override {
        // An existing file keeps its contents, and writing starts at offset 0, over the old bytes.
        return Wrap(::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    FileHandle CreateAlways(const char* path) override {
        return Wrap(::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    bool Write(FileHandle file, const void* data, DWORD bytes) override {
        ::DWORD written = 0;
        // A short write is a failure too: 3 bytes written of 8 gives false.
        return ::WriteFile(reinterpret_cast<HANDLE>(file), data, bytes, &written, nullptr) &&
               written == bytes;
    }
    bool Close(FileHandle file) override {
        return ::CloseHandle(reinterpret_cast<HANDLE>(file)) != FALSE;
    }
    bool Delete(const char* path) override { return ::DeleteFileA(path) != FALSE; }
};

}  // namespace

BinaryFiles& Win32BinaryFiles() {
    static auto* body = new Win32BinaryFilesBody;
    return *body;
}

}  // namespace vandrel::win
#endif
