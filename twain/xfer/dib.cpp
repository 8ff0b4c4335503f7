/*
 * Builds the block in one pass: the device's image size becomes a geometry and is held against the
 * limits, a block is allocated and locked, the header is written, and the device copies its pixels
 * straight in behind it. One holder for the block and one for its lock undo the work on an early
 * return.
 */
#include "twain/xfer/dib.h"

#include <cstring>

#include "twain/xfer/bitmap_layout.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain {
namespace {

BitmapInfoHeader InfoHeader(const ImageGeometry& image) {
    BitmapInfoHeader header{};
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<int32_t>(image.width);
    header.biHeight = static_cast<int32_t>(image.height);  // positive: bottom-up
    header.biPlanes = 1;
    header.biBitCount = kBitsPerPixel;
    header.biCompression = kBiRgb;
    header.biSizeImage = static_cast<uint32_t>(image.bytes);
    return header;
}

}  // namespace

win::HGlobal CreateDib(win::GlobalMemory& memory, CTWAIN* device) {
    if (!device) return nullptr;
    const ImageGeometry image = GeometryOf(device->GetImageSize());
    // Within these limits biSizeImage and the signed biWidth and biHeight keep their values, and
    // `total` stays below 2^32.
    if (image.bytes > kMaxImageBytes || image.width > INT32_MAX || image.height > INT32_MAX)
        return nullptr;
    const size_t total = sizeof(BitmapInfoHeader) + image.bytes;
    win::GlobalBlockOwner block(memory,
                                memory.Alloc(win::kGmemMoveable | win::kGmemZeroInit, total));
    if (!block.get()) return nullptr;
    {
        // The inner scope ends the lock before the block is handed on or freed.
        win::GlobalLockHolder lock(memory, block.get());
        if (!lock) return nullptr;
        auto* bytes = static_cast<uint8_t*>(lock.get());
        const BitmapInfoHeader header = InfoHeader(image);
        std::memcpy(bytes, &header, sizeof header);
        if (!device->CopyImage(WholeImageRequest(image, bytes + sizeof header))) return nullptr;
    }
    return block.Release();
}

}  // namespace vandrel::twain
