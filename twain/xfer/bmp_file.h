#pragma once
// A file transfer's BMP file: the file header, then the DIB as it is.
#include <string>

#include "twain/xfer/bitmap_layout.h"
#include "win/binary_files.h"
#include "win/global_memory.h"

namespace vandrel::twain {

// The file header of a BMP holding `info`'s DIB (no colour table beyond
// biClrUsed entries).
BitmapFileHeader BmpFileHeader(const BitmapInfoHeader& info);

// Writes the DIB in `dib` as a BMP file at `path` (replacing any file there).
// Every write and the close are checked; on failure the partial file is
// deleted and the result is false. The DIB stays the caller's.
bool WriteBmpFile(win::BinaryFiles& files, win::GlobalMemory& memory, win::HGlobal dib,
                  const std::string& path);

}  // namespace vandrel::twain
