/*
 * Fills the protocol's structures from the image size alone, without asking the device for pixels.
 * Buffer sizes come from the same geometry the transfers use, so what is announced here agrees
 * with what they deliver.
 */
#include "twain/xfer/image_description.h"

#include <algorithm>

#include "twain/protocol/fix32.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain {

TW_SETUPMEMXFER MemoryTransferSizes(ImageSize size) {
    const ImageGeometry image = GeometryOf(size);
    if (image.bytes == 0) return {16384, 65535, 65535};
    const auto bytes = static_cast<TW_UINT32>(std::min<uint64_t>(image.bytes, kMaxImageBytes));
    // Minimum, maximum and preferred size, in that order: 640 × 480 gives 1920 × 480 = 921600
    // three times. MemoryTransfer still takes smaller buffers, down to one row.
    return {bytes, bytes, bytes};
}

TW_IMAGEINFO ImageInformation(ImageSize size) {
    TW_IMAGEINFO info{};
    info.XResolution = FloatToFix32(0);
    info.YResolution = FloatToFix32(0);
    info.ImageWidth = static_cast<TW_INT32>(size.width);
    info.ImageLength = static_cast<TW_INT32>(size.height);
    info.SamplesPerPixel = 3;
    for (int i = 0; i < 4; ++i) info.BitsPerSample[i] = 8;
    info.BitsPerPixel = kBitsPerPixel;
    info.Planar = kFalse;
    info.PixelType = TWPT_RGB;
    info.Compression = TWCP_NONE;
    return info;
}

TW_IMAGELAYOUT ImageLayout(ImageSize size) {
    TW_IMAGELAYOUT layout{};
    layout.Frame.Left = FloatToFix32(0);
    layout.Frame.Top = FloatToFix32(0);
    layout.Frame.Right = FloatToFix32(size.width);
    layout.Frame.Bottom = FloatToFix32(size.height);
    return layout;
}

void DescribePalette(TW_PALETTE8& palette) {
    palette.NumColors = 0;
    palette.PaletteType = 2;
}

}  // namespace vandrel::twain
