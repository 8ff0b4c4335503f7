/*
 * Combines one luma value and two colour differences into red, green and blue by integer
 * arithmetic, one pixel per call.
 */
#include "isp/output/gmcy_to_rgb.h"

#include <algorithm>

namespace vandrel {

void GmcyToRgb(int32_t luma, int32_t d1, int32_t d2, int32_t* red, int32_t* green, int32_t* blue,
               int depth) {
    // Depth 12 gives 4095; depth 0 or below gives 0, which forces all outputs to 0.
    const int32_t max = depth >= 16 ? 0xFFFF : depth <= 0 ? 0 : (1 << depth) - 1;
    // 64-bit sums: outside data cannot overflow the arithmetic.
    const int64_t y = luma;
    *red = static_cast<int32_t>(std::clamp<int64_t>(y + 2 * int64_t{d1} + (d2 >> 1), 0, max));
    *green = static_cast<int32_t>(std::clamp<int64_t>(2 * y - d1 + d2, 0, max));
    *blue = static_cast<int32_t>(std::clamp<int64_t>(y - (d1 >> 1) - 2 * int64_t{d2}, 0, max));
}

}  // namespace vandrel
