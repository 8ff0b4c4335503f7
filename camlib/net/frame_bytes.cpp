#include "net/frame_bytes.h"

#include "pipeline/pixel_formats.h"

namespace vandrel {

uint64_t FrameBytesOnWire(uint8_t pixelFormat, uint64_t pixels, uint32_t extrabytes) {
    if (pixelFormat == kFormatRaw12Pack) return 3 * pixels / 2 + extrabytes;
    // The format table's raw bytes: 3 for YUV444 and RGB888, 2 for YUV411,
    // VUYY and UYVY and every format deeper than 8 bits, else 1.
    return pixels * PixelFormatOf(pixelFormat).rawBytes + extrabytes;
}

}  // namespace vandrel
