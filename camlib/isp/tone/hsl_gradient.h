#pragma once
// Gradient palettes between a start and an end colour, interpolated in hue,
// saturation and lightness.
#include <cstdint>

namespace vandrel {

// out = (hue 0..360, saturation 0..1, lightness 0..1) of rgb (each 0..1).
void HslFromRgb(double* out, const double* rgb);

// 3 x 256 bytes (red, green, blue tables) from `start` to `end` (rgb 0..1).
void HslInterpolate(uint8_t* out, const double* start, const double* end);

// 3 x entries unsigned 16-bit values (entries >= 2), scale entries - 1.
void HslInterpolateUshort(uint16_t* out, uint32_t entries, const double* start, const double* end);

}  // namespace vandrel
