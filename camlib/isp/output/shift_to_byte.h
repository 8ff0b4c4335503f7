#pragma once
// Reduces 16-bit working data of bit depth b to 8-bit output: each sample keeps
// its top 8 significant bits.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// output = input >> (depth - 8), stored as its low 8 bits, for width x samples
// samples per row; input rows step by the 16-bit pitch, output rows by the 8-bit
// pitch (both padded to 4 bytes); padding is not written. With the SIMD switch
// on: 32-byte vectors with AVX2, 16-byte vectors with SSSE3, else the plain loop.
void ShiftToByte(const uint16_t* in, uint8_t* out, int width, int height, int samples, int depth,
                 bool simdEnabled);
void ShiftToByteTier(SimdTier tier, const uint16_t* in, uint8_t* out, int width, int height,
                     int samples, int depth);

// Internal: one run of `count` samples.
void ShiftRunSsse3(const uint16_t* in, uint8_t* out, size_t count, int shift);
void ShiftRunAvx2(const uint16_t* in, uint8_t* out, size_t count, int shift);

}  // namespace vandrel
