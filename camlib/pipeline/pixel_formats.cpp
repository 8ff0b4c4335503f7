#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// The HDR formats deliver 16-bit samples whatever their names say; every table
// of the 16-bit pipeline has at most 65536 entries, so their depth is 16.
constexpr PixelFormatInfo kFormats[kPixelFormatCount] = {
    {8, 8, 1},    // RAW8
    {10, 10, 2},  // RAW10
    {12, 12, 2},  // RAW12
    {14, 14, 2},  // RAW14
    {16, 16, 2},  // RAW16
    {8, 12, 2},   // YUV411
    {8, 16, 2},   // VUYY
    {8, 16, 3},   // YUV444 (24-bit pixels; never a 16-bit working depth)
    {8, 16, 3},   // RGB888 (as above)
    {8, 8, 1},    // GMCY8
    {12, 12, 2},  // GMCY12
    {8, 12, 2},   // UYVY
    {12, 12, 2},  // RAW12PACK
    {11, 11, 2},  // RAW11
    {16, 16, 2},  // HDR8HL
    {16, 16, 2},  // HDR10HL
    {16, 16, 2},  // HDR11HL
    {16, 16, 2},  // HDR12HL
    {16, 16, 2},  // HDR14HL
};

}  // namespace

const PixelFormatInfo& PixelFormatOf(uint8_t format) {
    return kFormats[format < kPixelFormatCount ? format : 0];
}

}  // namespace vandrel
