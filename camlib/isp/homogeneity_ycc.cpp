/*
 * Converts single RGB pixels to luma and two chroma samples. Both public functions forward to one
 * template, so 16-bit and 8-bit data go through identical double arithmetic and differ only in
 * sample type and in the maximum that SampleMax gives for the depth.
 */
#include "isp/homogeneity_ycc.h"

#include "isp/bayer_view.h"

namespace vandrel {

namespace {

constexpr double kInv255 = 0.00392156862745098;
constexpr double kYR = 65.481 * kInv255, kYG = 128.553 * kInv255, kYB = 24.966 * kInv255;
constexpr double kCbR = -37.797 * kInv255, kCbG = -74.203 * kInv255, kCbB = 112 * kInv255;
constexpr double kCrR = 112 * kInv255, kCrG = -93.786 * kInv255, kCrB = -18.214 * kInv255;

// The range tests come before the cast, so the conversion to int only sees values between 0 and
// max; the fraction is dropped, not rounded.
inline int Limit(double v, int max) {
    if (v > max) return max;
    if (v < 0) return 0;
    return static_cast<int>(v);
}

template <typename T>
void RgbToYcc(T red, T green, T blue, T* luma, T* chromaBlue, T* chromaRed, int depth) {
    const int max = SampleMax<T>(depth);
    // Integer division keeps the offsets whole: a maximum of 4095 gives k = 16, hence 256 added to
    // luma and 2048 to chroma.
    const int k = max / 255;
    const double r = red, g = green, b = blue;
    // The sums in this order, as the reference arithmetic has them.
    *luma = static_cast<T>(Limit((kYG * g + kYR * r) + kYB * b + 16.0 * k, max));
    *chromaBlue = static_cast<T>(Limit((kCbG * g + kCbR * r) + kCbB * b + 128.0 * k, max));
    *chromaRed = static_cast<T>(Limit(kCrB * b + (kCrG * g + kCrR * r) + 128.0 * k, max));
}

}  // namespace

void RgbToYccUshort(uint16_t red, uint16_t green, uint16_t blue, uint16_t* luma,
                    uint16_t* chromaBlue, uint16_t* chromaRed, int depth) {
    RgbToYcc(red, green, blue, luma, chromaBlue, chromaRed, depth);
}

void RgbToYccByte(uint8_t red, uint8_t green, uint8_t blue, uint8_t* luma, uint8_t* chromaBlue,
                  uint8_t* chromaRed, int depth) {
    RgbToYcc(red, green, blue, luma, chromaBlue, chromaRed, depth);
}

}  // namespace vandrel
