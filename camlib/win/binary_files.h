#pragma once
// The seam for files written byte by byte at narrow paths (text in the
// system's ANSI code page, as CreateFileA takes it): checked writes and a
// checked close, so that a short disk is seen.
#include "win/win_types.h"

namespace vandrel::win {

using FileHandle = struct FileTag*;

class BinaryFiles {
  public:
    virtual ~BinaryFiles() = default;
    // The file opened for reading and writing, created empty when missing
    // (OPEN_ALWAYS); null when neither works.
    virtual FileHandle OpenAlways(const char* path) = 0;
    // A new empty file for writing, replacing one of that name, shared with
    // nobody (CREATE_ALWAYS); null on failure.
    virtual FileHandle CreateAlways(const char* path) = 0;
    // True when all `bytes` were written.
    virtual bool Write(FileHandle file, const void* data, DWORD bytes) = 0;
    // True when the file closed cleanly; the handle is gone either way.
    virtual bool Close(FileHandle file) = 0;
    // True when the file was deleted.
    virtual bool Delete(const char* path) = 0;
};

// The one owner of an open file; Close reports the close's result, and a file
// still open when the owner goes is closed unchecked.
class FileOwner {
  public:
    FileOwner(BinaryFiles& files, FileHandle file) : files_(files), file_(file) {}
    ~FileOwner() {
        if (file_) files_.Close(file_);
    }
    FileOwner(const FileOwner&) = delete;
    FileOwner& operator=(const FileOwner&) = delete;

    FileHandle get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    bool Close() {
        FileHandle file = file_;
        file_ = nullptr;
        return file && files_.Close(file);
    }

  private:
    BinaryFiles& files_;
    FileHandle file_;
};

}  // namespace vandrel::win
