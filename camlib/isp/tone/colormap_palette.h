#pragma once
// Palettes interpolated linearly between the control points of a colour map.
#include <cstdint>

namespace vandrel {

// 3 x 256 bytes (red, green, blue tables one after another) from n >= 1
// control points per channel; entries are value x scale, truncated.
void ColormapPaletteByte(uint8_t* out, const float* red, const float* green, const float* blue,
                         uint32_t n, float scale);

// 3 x entries unsigned 16-bit values, the same rule with `entries` (>= 2) entries.
void ColormapPaletteUshort(uint16_t* out, const float* red, const float* green, const float* blue,
                           uint32_t n, uint32_t entries, float scale);

}  // namespace vandrel
