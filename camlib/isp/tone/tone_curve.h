#pragma once
// The tone LUT (contrast, brightness, gamma and an optional curve folded into
// one table) and the computed filmic curve ("curve 2").
#include <cstdint>

namespace vandrel {

// Setter ranges of the three tone settings; the builders limit their inputs
// to them, so every table entry is defined.
constexpr int32_t kContrastMin = -150, kContrastMax = 150;
constexpr int32_t kBrightnessMin = -128, kBrightnessMax = 128;
constexpr int32_t kGammaMin = 20, kGammaMax = 180;

// Fills 2^bitDepth entries (bitDepth 1..16): entry k = curve[G[B[C[k]]]] with
// the contrast table C, brightness table B and gamma table G; without a curve
// (null) entry k = G[B[C[k]]]. The curve has 2^bitDepth entries. False for a
// bit depth out of range (nothing written).
bool CalcToneCurveLut(uint16_t* lut, uint8_t bitDepth, int32_t contrast, int32_t brightness,
                      int32_t gamma, const uint16_t* curve);
// The same over byte tables, bitDepth 1..8.
bool CalcToneCurveLut(uint8_t* lut, uint8_t bitDepth, int32_t contrast, int32_t brightness,
                      int32_t gamma, const uint8_t* curve);

// The ACES filmic approximation, limited to 0..1.
double AcesFilmic(double x);
// The sRGB encoding, limited to 0..1.
double SrgbEncode(double y);

// Curve 2 at `bits` (1..16) bits: 2^bits entries. False for bits out of range.
bool CalcBuiltinCurve(uint16_t* out, uint8_t bits);
// Curve 2 at 8 bits: 256 entries.
void CalcBuiltinCurve(uint8_t* out);

// Reduces a 65536-entry curve to `bits` (1..16) bits: entry i =
// curve[i << s] >> s with s = 16 - bits. False for bits out of range.
bool ScaleLutToDepth(uint16_t* out, const uint16_t* curve, uint8_t bits);

}  // namespace vandrel
