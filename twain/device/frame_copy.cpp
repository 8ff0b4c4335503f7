/*
 * Copies a frame in one block and then reworks it in the destination, so the source pixels stay as
 * they were.
 */
#include "twain/device/frame_copy.h"

#include <cstring>

#include "twain/device/image_rows.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain {

bool CopyFrame(const void* pixels, uint32_t width, uint32_t height, const ImageRequest& request,
               CopyTouches touches) {
    if (!pixels || !request.destination || width == 0 || height == 0) return false;
    const uint64_t stride = RowStride(width);
    // Taken in 64 bits so that a huge frame cannot wrap round and pass the capacity check. A 5 x 3
    // frame has 15-byte rows padded to 16, 48 bytes in all.
    const uint64_t bytes = stride * height;
    if (bytes > request.capacity) return false;
    auto* image = static_cast<uint8_t*>(request.destination);
    std::memcpy(image, pixels, bytes);
    if (touches.flipRows) FlipRows(image, static_cast<uint32_t>(stride), height);
    if (touches.swapRedBlue) SwapRedBlue(image, static_cast<uint32_t>(stride), width, height);
    return true;
}

}  // namespace vandrel::twain
