#pragma once
// The camera base (app/camera/base): what every camera kind shares, the
// camera wrapper ZxCamera with its parameter sets, events, dark field,
// recording, timed capture and processing, and the binding of both camera
// libraries by name.
//
// The 40-byte bitmap information header that describes a camera's 24-bit
// frame buffer: rows of three bytes per pixel, each padded to 4 bytes.
#include <cstdint>

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 24;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is 40 bytes");

// Bytes of one 24-bit row of `width` pixels, padded to a multiple of 4.
constexpr int frameRowBytes(int width) {
    return (width * 24 + 31) / 32 * 4;
}
