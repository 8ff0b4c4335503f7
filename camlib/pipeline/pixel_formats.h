#pragma once
// The camera's 19 pixel formats as the pipeline sees them: bits per sample,
// the working depth of the 16-bit pipeline and the bytes of one raw pixel.
#include <cstdint>

namespace vandrel {

constexpr uint8_t kPixelFormatCount = 19;
// Marks a frame record whose format is not filled in yet.
constexpr uint8_t kPixelFormatNone = 19;

enum PixelFormatIndex : uint8_t {
    kFormatRaw8 = 0,
    kFormatRaw10 = 1,
    kFormatRaw12 = 2,
    kFormatRaw14 = 3,
    kFormatRaw16 = 4,
    kFormatYuv411 = 5,
    kFormatVuyy = 6,
    kFormatYuv444 = 7,
    kFormatRgb888 = 8,
    kFormatGmcy8 = 9,
    kFormatGmcy12 = 10,
    kFormatUyvy = 11,
    kFormatRaw12Pack = 12,
    kFormatRaw11 = 13,
    kFormatHdr8hl = 14,
    kFormatHdr10hl = 15,
    kFormatHdr11hl = 16,
    kFormatHdr12hl = 17,
    kFormatHdr14hl = 18,
};

struct PixelFormatInfo {
    uint8_t bits;      // bits per sample of the format
    uint8_t depth;     // working depth when the 16-bit pipeline runs it (at most 16)
    uint8_t rawBytes;  // bytes of one raw pixel
};

// Indices above 18 are described as RAW8.
const PixelFormatInfo& PixelFormatOf(uint8_t format);
inline uint8_t PixelFormatBits(uint8_t format) {
    return PixelFormatOf(format).bits;
}

}  // namespace vandrel
