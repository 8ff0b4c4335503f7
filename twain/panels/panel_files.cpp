/*
 * Writes a byte vector to disk as a whole file through C stdio, behind the WholeFileWriter
 * interface. Two small helpers hide the platform: Windows takes the wide path as it is, other
 * systems get it converted to UTF-8.
 */
#include "twain/panels/panel_files.h"

#include <cstdio>
#include <memory>

#include "win/utf16.h"

namespace vandrel::twain {
namespace {

#if defined(_WIN32)
std::FILE* OpenForWriting(const win::WCHAR* path) {
    return ::_wfopen(path, L"wb");
}
void RemoveFile(const win::WCHAR* path) {
    ::_wremove(path);
}
#else
std::FILE* OpenForWriting(const win::WCHAR* path) {
    return std::fopen(win::NarrowUtf8(win::WideView(path)).c_str(), "wb");
}
void RemoveFile(const win::WCHAR* path) {
    std::remove(win::NarrowUtf8(win::WideView(path)).c_str());
}
#endif

class StdioWriter final : public WholeFileWriter {
  public:
    FileWriteResult Write(const win::WCHAR* path, const std::vector<uint8_t>& bytes) override {
        std::FILE* file = OpenForWriting(path);
        if (!file) return FileWriteResult::kCannotOpen;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Buffered bytes may reach the disk only here, so a full disk can show up first as a
        // failed close. Closing also has to come before RemoveFile, since Windows does not delete
        // a file stdio still holds open.
        const bool closed = std::fclose(file) == 0;
        if (written && closed) return FileWriteResult::kWritten;
        RemoveFile(path);
        return FileWriteResult::kFailed;
    }
};

}  // namespace

WholeFileWriter& StdioFileWriter() {
    static StdioWriter writer;
    return writer;
}

}  // namespace vandrel::twain
