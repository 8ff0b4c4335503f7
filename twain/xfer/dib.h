#pragma once
// The device-independent bitmap that native and file transfers hand on: one
// movable, zero-filled global block of a BITMAPINFOHEADER and the pixels.
#include "twain/device/ctwain.h"
#include "win/global_memory.h"

namespace vandrel::twain {

// A new DIB of the device's current image, filled by its CopyImage; null when
// there is no device, the block cannot be had or locked, or the copy fails
// (the block is then freed). The caller owns the block.
win::HGlobal CreateDib(win::GlobalMemory& memory, CTWAIN* device);

}  // namespace vandrel::twain
