#pragma once
// Luma and chroma (ITU-R BT.601, scaled to the data's range) of the candidate
// images of the homogeneity-directed demosaic.
#include <cstdint>

namespace vandrel {

// With k = (2^depth - 1) / 255 (integer division), in double precision:
//   luma        = 65.481/255 R + 128.553/255 G + 24.966/255 B + 16 k
//   chroma-blue = -37.797/255 R - 74.203/255 G + 112/255 B + 128 k
//   chroma-red  = 112/255 R - 93.786/255 G - 18.214/255 B + 128 k
// each limited to 0 .. 2^depth - 1 and truncated toward zero. The offsets keep
// chroma above zero, so the homogeneity test sees colour as well as brightness.
void RgbToYccUshort(uint16_t red, uint16_t green, uint16_t blue, uint16_t* luma,
                    uint16_t* chromaBlue, uint16_t* chromaRed, int depth);
void RgbToYccByte(uint8_t red, uint8_t green, uint8_t blue, uint8_t* luma, uint8_t* chromaBlue,
                  uint8_t* chromaRed, int depth);

namespace homogeneity_ycc {

constexpr double kInv255 = 0.00392156862745098;
constexpr double kYR = 65.481 * kInv255, kYG = 128.553 * kInv255, kYB = 24.966 * kInv255;
constexpr double kCbR = -37.797 * kInv255, kCbG = -74.203 * kInv255, kCbB = 112 * kInv255;
constexpr double kCrR = 112 * kInv255, kCrG = -93.786 * kInv255, kCrB = -18.214 * kInv255;

inline int Limit(double v, int max) {
    if (v > max) return max;
    if (v < 0) return 0;
    return static_cast<int>(v);
}

// The conversion with max = 2^depth - 1 and k = max / 255 worked out by the caller.
template <typename T>
inline void Convert(int red, int green, int blue, T* out, int max, int k) {
    const double r = red, g = green, b = blue;
    // The sums in this order, as the reference arithmetic has them.
    out[0] = static_cast<T>(Limit((kYG * g + kYR * r) + kYB * b + 16.0 * k, max));
    out[1] = static_cast<T>(Limit((kCbG * g + kCbR * r) + kCbB * b + 128.0 * k, max));
    out[2] = static_cast<T>(Limit(kCrB * b + (kCrG * g + kCrR * r) + 128.0 * k, max));
}

}  // namespace homogeneity_ycc

}  // namespace vandrel
