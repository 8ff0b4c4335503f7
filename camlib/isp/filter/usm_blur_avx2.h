#pragma once
// AVX2 form of the blur's inner loop; call only when g_simdAvx2 is set.
#include <cstddef>
#include <cstdint>

#include "isp/filter/usm_blur.h"

namespace vandrel {

// dst[i] = (sum over t of weight[t] * taps[t][i] + half) >> kBlurWeightBits for
// i in [0, count): one window wholly inside the image per output sample. The
// horizontal pass passes taps[t] = row + t * c (output at row + radius * c),
// the vertical pass the 2 * radius + 1 rows of the window.
void BlurTapsAvx2(const BlurKernel& kernel, const uint16_t* const* taps, uint16_t* dst,
                  size_t count);
void BlurTapsAvx2(const BlurKernel& kernel, const uint8_t* const* taps, uint8_t* dst, size_t count);

}  // namespace vandrel
