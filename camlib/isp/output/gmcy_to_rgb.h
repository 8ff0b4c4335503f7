#pragma once
// The last step of the complementary-colour (GMCY) sensor conversion: one luma
// and two colour differences to red, green and blue.
#include <cstdint>

namespace vandrel {

// red = Y + 2 d1 + (d2 >> 1), green = 2 Y - d1 + d2, blue = Y - (d1 >> 1) - 2 d2
// (arithmetic shifts), each clamped to 0 .. 2^depth - 1 (4095 at depth 12, 255 at 8).
void GmcyToRgb(int32_t luma, int32_t d1, int32_t d2, int32_t* red, int32_t* green, int32_t* blue,
               int depth);

}  // namespace vandrel
