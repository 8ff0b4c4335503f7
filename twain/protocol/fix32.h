#pragma once
// TW_FIX32, the protocol's fixed-point number, to and from floating point.
#include "twain/protocol/twain_protocol.h"

namespace vandrel::twain {

// The protocol's own rounding: (x * 65536 + 0.5) cut toward zero, so that a
// negative whole number comes out 1/65536 above itself (-1000 gives Whole
// -1000, Frac 1).
TW_FIX32 FloatToFix32(double value);
// Whole + Frac / 65536, exactly (in double precision).
double Fix32ToDouble(TW_FIX32 value);

// The same numbers as the 32-bit words that containers carry.
TW_UINT32 Fix32Word(TW_FIX32 value);
TW_FIX32 WordFix32(TW_UINT32 word);

// One step of the fixed point: how far apart two numbers may be and still
// count as the same value once they have travelled as TW_FIX32.
constexpr double kFix32Tolerance = 1.0 / 65536.0;

}  // namespace vandrel::twain
