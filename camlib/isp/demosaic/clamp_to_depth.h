#pragma once
// Limits 16-bit image samples to the data's bit depth, after demosaic methods
// whose arithmetic may overshoot it.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// Every sample v of the first width x channels samples of each padded row becomes
// min(v, 2^depth - 1); the padding sample of an odd-length row is left alone.
// Depth 16 returns at once. Runs 32-byte vectors when the processor has AVX2,
// else 16-byte vectors.
void ClampToDepth(uint16_t* data, int depth, int width, int height, int channels);

// The same with the tier named (Sse needs SSE2 only).
void ClampToDepthTier(SimdTier tier, uint16_t* data, int depth, int width, int height,
                      int channels);

// Internal: the 32-byte form over one run of `count` samples.
void ClampRunAvx2(uint16_t* data, size_t count, uint16_t max);

}  // namespace vandrel
