#pragma once
// Negative output: every sample, the fourth of 32- and 64-bit pixels included,
// becomes its complement within the bit depth. Padding is not touched.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// 16-bit: v -> 2^depth - 1 - v (modulo 2^16 for samples above the depth).
// 8-bit: v -> 255 - v. With the SIMD switch on: 32-byte vectors when the
// processor has AVX2, else 16-byte vectors (SSE2 only).
void NegativeUshort(uint16_t* data, int width, int height, int samples, int depth,
                    bool simdEnabled);
void NegativeByte(uint8_t* data, int width, int height, int samples, bool simdEnabled);

void NegativeUshortTier(SimdTier tier, uint16_t* data, int width, int height, int samples,
                        int depth);
void NegativeByteTier(SimdTier tier, uint8_t* data, int width, int height, int samples);

// Internal: the 32-byte forms over one run.
void NegativeRunUshortAvx2(uint16_t* data, size_t count, uint16_t max);
void NegativeRunByteAvx2(uint8_t* data, size_t count);

}  // namespace vandrel
