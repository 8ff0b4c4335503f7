#pragma once
// Copying a camera frame (24-bit, bottom-up rows padded to 4 bytes) into a
// transfer's destination, with the host's row order and byte order.
#include <cstdint>

#include "twain/device/ctwain.h"

namespace vandrel::twain {

struct CopyTouches {
    bool flipRows = false;
    bool swapRedBlue = false;
};

// False without pixels, with a zero width or height, or when the frame's
// stride x height exceeds the destination's capacity.
bool CopyFrame(const void* pixels, uint32_t width, uint32_t height, const ImageRequest& request,
               CopyTouches touches);

}  // namespace vandrel::twain
