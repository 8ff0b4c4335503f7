/*
 * Computes the tables of the tone stage. Each entry of a tone LUT runs its index through contrast,
 * brightness and gamma in that order, with every step kept within the depth's maximum, and then
 * through a curve if one is given. Separately, a filmic curve is built on a logarithmic scale from
 * the ACES and sRGB helpers, and a 65536-entry curve can be reduced to fewer bits. Functions that
 * take a bit depth check it before they write.
 */
#include "isp/tone/tone_curve.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/private_flags.h"

namespace vandrel {
namespace {

// The three per-value steps of the tone LUT. Each entry is computed where it
// is needed rather than through three 2^b-entry tables: same values, no
// scratch memory on the caller's (possibly small) thread stack.
uint32_t ContrastStep(uint32_t i, uint32_t max, int32_t contrast) {
    if (contrast == 0) return i;
    // Stretches the distance from mid-scale. At 8 bits the pivot is 128, so contrast 100 moves 200
    // to 228 and 50 to 19.
    const double c = i + contrast * (i - (max + 1) * 0.5) / 255.0;
    // The limits are tested on the double, because converting an out-of-range value to an unsigned
    // integer is undefined.
    if (c > max) return max;
    if (c < 0) return 0;
    return static_cast<uint32_t>(c);
}

uint32_t BrightnessStep(uint32_t j, uint32_t max, int32_t brightness) {
    if (brightness == 0) return j;
    if (brightness < 0) {
        // Darkening scales towards zero: 200 at brightness -128 becomes 200 - 100 = 100. Signed
        // arithmetic is needed because the product is negative while j is unsigned.
        const int64_t v = static_cast<int64_t>(j) + static_cast<int64_t>(j) * brightness / 255;
        return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, max));
    }
    // Equals j * 255 / (255 - brightness), so 100 at brightness 128 becomes 200. The upper limit
    // of 128 keeps the divisor well away from zero.
    const double d = (255.0 / (255.0 - brightness) - 1.0) * j + j;
    if (d > max) return max;
    if (d < 0) return 0;
    return static_cast<uint32_t>(d);
}

uint32_t GammaStep(uint32_t k, uint32_t max, int32_t gamma) {
    if (gamma == 100) return k;
    // Settings below 100 lighten and those above darken: at 8 bits, 64 with gamma 50 becomes 127.
    // Both 0 and max stay where they are.
    const double r = std::pow(static_cast<double>(k) / max, gamma / 100.0) * max;
    if (r > max) return max;
    return static_cast<uint32_t>(r);
}

template <typename Entry>
void FillToneLut(Entry* lut, uint32_t max, int32_t contrast, int32_t brightness, int32_t gamma,
                 const Entry* curve) {
    contrast = std::clamp(contrast, kContrastMin, kContrastMax);
    brightness = std::clamp(brightness, kBrightnessMin, kBrightnessMax);
    gamma = std::clamp(gamma, kGammaMin, kGammaMax);
    // The steps return at most max, so v is a valid index into a curve of max + 1 entries.
    for (uint32_t k = 0; k <= max; ++k) {
        const uint32_t v =
            GammaStep(BrightnessStep(ContrastStep(k, max, contrast), max, brightness), max, gamma);
        lut[k] = curve ? curve[v] : static_cast<Entry>(v);
    }
}

void LogToneLut(uint8_t bitDepth, int32_t contrast, int32_t brightness, int32_t gamma, bool curve,
                uint32_t max) {
    // The settings are logged as passed in, before FillToneLut limits them.
    if (PrivateFlags() & kFlagDeviceTrace) {
        VLOG_DEBUG("%s: bitdepth = %hhu, con = %d, bri = %d, gmm = %d, curve = %d, max = %u",
                   "CalcToneCurveLut", bitDepth, contrast, brightness, gamma, curve ? 1 : 0, max);
    }
}

constexpr double kCurveInputStart = 0.00196078431372549;  // 0.5 / 255
constexpr double kCurveInputSpan = 0.4980392156862745;    // 127 / 255
constexpr double kCurveHigh = -0.210202931642463;         // log10 AcesFilmic(0.5)
constexpr double kCurveK = -3.5178026940930205;           // log10(1 / (255 * 12.92))
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

// Encoded value 0..1 of curve 2 at input i of 0..top.
double BuiltinCurveValue(uint32_t i, uint32_t top) {
    // Computed once, on the first call. It is the logarithm at input 0, which makes t equal 1
    // there.
    static const double low = std::log10(AcesFilmic(kCurveInputStart));
    // Maps 0..top onto 0.5/255..0.5. As i rises, t falls from 1 to 0 and v climbs from 1/(255 *
    // 12.92) to 1, so the encoded curve starts near 1/255 and ends at full scale.
    const double x = static_cast<double>(i) / top * kCurveInputSpan + kCurveInputStart;
    const double t = (kCurveHigh - std::log10(AcesFilmic(x))) / (kCurveHigh - low);
    const double v = std::pow(10.0, t * kCurveK);
    if (v > 1.0) return 1.0;
    if (v < 0.0) return SrgbEncode(0.0);
    // Rounding may leave v a hair under 1; returning exactly 1 keeps the later truncation from
    // losing a step at the top.
    if (v + kDoubleEpsilon >= 1.0) return 1.0;
    return SrgbEncode(v);
}

}  // namespace

bool CalcToneCurveLut(uint16_t* lut, uint8_t bitDepth, int32_t contrast, int32_t brightness,
                      int32_t gamma, const uint16_t* curve) {
    if (bitDepth < 1 || bitDepth > 16) return false;
    // Depth 12 gives 4095. The check above also keeps the shift count from going negative.
    const uint32_t max = 0xFFFFu >> (16 - bitDepth);
    LogToneLut(bitDepth, contrast, brightness, gamma, curve != nullptr, max);
    FillToneLut(lut, max, contrast, brightness, gamma, curve);
    return true;
}

bool CalcToneCurveLut(uint8_t* lut, uint8_t bitDepth, int32_t contrast, int32_t brightness,
                      int32_t gamma, const uint8_t* curve) {
    if (bitDepth < 1 || bitDepth > 8) return false;
    const uint32_t max = 0xFFu >> (8 - bitDepth);
    LogToneLut(bitDepth, contrast, brightness, gamma, curve != nullptr, max);
    FillToneLut(lut, max, contrast, brightness, gamma, curve);
    return true;
}

double AcesFilmic(double x) {
    // For x >= 0 the denominator is at least 0.14, so there is no division by zero.
    const double y = x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
    return std::clamp(y, 0.0, 1.0);
}

double SrgbEncode(double y) {
    const double e = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 0.4166666666666667) - 0.055;
    return std::clamp(e, 0.0, 1.0);
}

bool CalcBuiltinCurve(uint16_t* out, uint8_t bits) {
    if (bits < 1 || bits > 16) return false;
    const uint32_t top = (1u << bits) - 1;
    for (uint32_t i = 0; i <= top; ++i) {
        out[i] = static_cast<uint16_t>(BuiltinCurveValue(i, top) * top);
    }
    return true;
}

void CalcBuiltinCurve(uint8_t* out) {
    for (uint32_t i = 0; i <= 255; ++i) {
        const double e = BuiltinCurveValue(i, 255);
        out[i] = e == 1.0 ? 255 : static_cast<uint8_t>(e * 255);
    }
}

bool ScaleLutToDepth(uint16_t* out, const uint16_t* curve, uint8_t bits) {
    if (bits < 1 || bits > 16) return false;
    const uint32_t s = 16 - bits;
    // At 12 bits s is 4: entry 1 comes from curve[16] and entry 4095 from curve[65520], each
    // shifted down by 4.
    for (uint32_t i = 0; i < (1u << bits); ++i) out[i] = static_cast<uint16_t>(curve[i << s] >> s);
    return true;
}

}  // namespace vandrel
