#pragma once
// The built-in tone curve ("curve 1") at 8 bits and at full 16-bit depth.
#include <cstdint>

namespace vandrel {

// 256 entries.
const uint8_t* BuiltinCurve8();

// 65536 entries: the 8-bit curve at full depth, knots (257 i, 257 c8[i])
// joined by monotone piecewise-cubic Hermite interpolation (Fritsch-Carlson).
// Built once on first use; read-only afterwards.
const uint16_t* BuiltinCurve16();

}  // namespace vandrel
