#pragma once
// The two Windows bitmap headers as a DIB and a BMP file lay them out
// (little-endian, BITMAPFILEHEADER packed to 2 bytes).
#include <cstdint>

namespace vandrel::twain {

#pragma pack(push, 2)

struct BitmapFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

#pragma pack(pop)

static_assert(sizeof(BitmapFileHeader) == 14 && sizeof(BitmapInfoHeader) == 40);

constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kBiRgb = 0;

}  // namespace vandrel::twain
