/*
 * Turns a DIB in a global block into a file on disk. The DIB's own info header, copied out under a
 * lock, gives the file size, and that in turn tells how many bytes of the block follow the file
 * header. WriteBmpFile owns the file around these steps and removes it again if one of them fails.
 */
#include "twain/xfer/bmp_file.h"

#include <cstring>

namespace vandrel::twain {
namespace {

constexpr uint32_t kHeadersBytes = sizeof(BitmapFileHeader) + sizeof(BitmapInfoHeader);  // 54

bool WriteAll(win::BinaryFiles& files, win::GlobalMemory& memory, win::HGlobal dib,
              win::FileHandle file) {
    win::GlobalLockHolder lock(memory, dib);
    if (!lock) return false;
    BitmapInfoHeader info;
    std::memcpy(&info, lock.get(), sizeof info);
    const BitmapFileHeader header = BmpFileHeader(info);
    // The DIB must hold what the header says follows it.
    const uint32_t dibBytes = header.bfSize - sizeof header;
    if (memory.Size(dib) < dibBytes) return false;
    return files.Write(file, &header, sizeof header) && files.Write(file, lock.get(), dibBytes);
}

}  // namespace

BitmapFileHeader BmpFileHeader(const BitmapInfoHeader& info) {
    // Counts 4-byte units, not bytes: a 24-bit row of 3 pixels is (72 + 31) / 32 = 3 units, and
    // the * 4 for its 12 bytes comes with bfSize.
    const uint64_t stride =
        (uint64_t{info.biBitCount} * static_cast<uint32_t>(info.biWidth) + 31) / 32;
    BitmapFileHeader header{};
    header.bfType = kBmpSignature;
    header.bfSize =
        static_cast<uint32_t>(stride * static_cast<uint32_t>(info.biHeight) * 4 + kHeadersBytes);
    header.bfOffBits = info.biClrUsed * 4 + kHeadersBytes;
    return header;
}

bool WriteBmpFile(win::BinaryFiles& files, win::GlobalMemory& memory, win::HGlobal dib,
                  const std::string& path) {
    win::FileOwner file(files, files.CreateAlways(path.c_str()));
    if (!file) return false;
    const bool written = WriteAll(files, memory, dib, file.get());
    // Closed before Delete, since Windows normally refuses to delete a file that is still open.
    const bool closed = file.Close();
    if (written && closed) return true;
    files.Delete(path.c_str());
    return false;
}

}  // namespace vandrel::twain
