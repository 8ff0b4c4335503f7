#pragma once
// How many bytes a network camera sends for one frame: the pixels in the
// stream's pixel format, then the frame trailer.
#include <cstdint>

namespace vandrel {

// Bytes of `pixels` pixels of `pixelFormat` and a trailer of `extrabytes`:
// the packed 12-bit format takes three bytes per two pixels, the 24-bit
// formats three bytes, the 8-bit packed YUV formats two (a pair of pixels
// shares its chroma), other formats one byte up to 8 bits and two above.
uint64_t FrameBytesOnWire(uint8_t pixelFormat, uint64_t pixels, uint32_t extrabytes);

}  // namespace vandrel
