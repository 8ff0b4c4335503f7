#pragma once
// Frames that a camera's own image processor made (RGB888 and the YUV
// formats) into the pipeline's 8-bit image: rows padded to 4 bytes, the
// pipeline's samples per pixel.
#include <cstdint>

namespace vandrel {

// RGB888, YUV411, VUYY, YUV444 or UYVY.
bool IsBitmapFormat(uint8_t pixelFormat);

// Bytes of a camera frame of w x h pixels in that format (the trailer follows).
uint64_t BitmapFrameBytes(uint8_t pixelFormat, int width, int height);

// Converts the camera's frame (tightly packed) into `out`: `channels`
// samples per pixel (3; 4 with a fourth sample 0; 1 for luma). RGB888 is
// copied; UYVY and YUV444 (U, Y, V) and YUV411 (U, Y0, Y1, V, Y2, Y3) give
// B, G, R from the YUV tables; VUYY keeps its own order. Nothing for other
// formats.
void ConvertBitmapFrame(uint8_t pixelFormat, const uint8_t* frame, uint8_t* out, int width,
                        int height, uint8_t channels, bool simdEnabled);

}  // namespace vandrel
