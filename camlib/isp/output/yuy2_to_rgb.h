#pragma once
// Packed YUV 4:2:2 (two pixels in four bytes, read as U, Y0, V, Y1) to 24-bit
// colour in the byte order B, G, R.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// (width x height) / 2 groups, no row padding on either side; each group writes
// six bytes. With the SIMD switch on, 32-byte vectors (AVX2) or 16-byte vectors
// (SSSE3) give the same bytes.
void Yuy2ToRgb(const uint8_t* source, uint8_t* dest, int width, int height, bool simdEnabled);
void Yuy2ToRgbTier(SimdTier tier, const uint8_t* source, uint8_t* dest, int width, int height);

// Internal: `groups` four-byte groups with vectors.
void Yuy2GroupsSsse3(const uint8_t* source, uint8_t* dest, size_t groups);
void Yuy2GroupsAvx2(const uint8_t* source, uint8_t* dest, size_t groups);
// Internal: the plain conversion of `groups` groups.
void Yuy2GroupsPlain(const uint8_t* source, uint8_t* dest, size_t groups);

}  // namespace vandrel
