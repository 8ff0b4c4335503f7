#pragma once
// What the source tells an application about the image before it moves:
// buffer sizes for memory transfers, the image information, its layout and
// its (empty) palette.
#include "twain/device/ctwain.h"
#include "twain/protocol/twain_protocol.h"

namespace vandrel::twain {

// All three sizes are the whole image, rows padded (stride × height), so a
// buffer of the preferred size takes the image in one call; without an image
// 16384, 65535 and 65535.
TW_SETUPMEMXFER MemoryTransferSizes(ImageSize size);
TW_IMAGEINFO ImageInformation(ImageSize size);
// The whole image in pixels, as the frame of document, page and frame 0.
TW_IMAGELAYOUT ImageLayout(ImageSize size);
// No colours, palette type 2; the colour entries are left as they are.
void DescribePalette(TW_PALETTE8& palette);

}  // namespace vandrel::twain
