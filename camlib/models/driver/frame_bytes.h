#pragma once
// The length of a frame of one byte a pixel, as the frame reads ask for it.
#include <cstdint>

#include "usb/cam.h"

namespace vandrel {

// The region's area when there is a region, else width x height.
inline uint32_t FrameBytesOf(int32_t width, int32_t height, const DeviceRect* region) {
    const int64_t pixels =
        region ? int64_t{region->Width()} * region->Height() : int64_t{width} * height;
    return static_cast<uint32_t>(pixels > 0 ? pixels : 0);
}

}  // namespace vandrel
