#pragma once
// Sixteen 3-sample pixels (48 samples) and their three planes in 32-bit lanes,
// for the 512-bit forms of the homogeneity method's passes: a word or byte
// permute takes a plane apart or puts the pixels together. Only the
// *_avx512.cpp files include it, all built with the same vector flags, so its
// inline functions are the same code in each.
#include "isp/avx512_intrinsics.h"

#include <cstdint>

namespace vandrel {
namespace homogeneity_avx512 {

// spread[k]: sample k of pixel j (word 3 j + k of two registers) into the low
// word of 32-bit lane j; bytes[k] the same for byte samples; scatter[part]:
// words 0 .. 31 (part 0) or 32 .. 47 of the pixels from planes 0 and 1 (words
// 0 .. 15 and 16 .. 31 of the first register) and plane 2 (the second).
struct Indexes {
    alignas(64) int16_t spread[3][32];
    alignas(64) int8_t bytes[3][64];
    alignas(64) int16_t scatter[2][32];
};

constexpr Indexes BuildIndexes() {
    Indexes x{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 16; ++j) {
            x.spread[k][2 * j] = static_cast<int16_t>(3 * j + k);
            x.bytes[k][4 * j] = static_cast<int8_t>(3 * j + k);
        }
    }
    for (int i = 0; i < 48; ++i) {
        const int pixel = i / 3, plane = i % 3;
        const int from = plane == 2 ? 32 + pixel : 16 * plane + pixel;
        x.scatter[i / 32][i % 32] = static_cast<int16_t>(from);
    }
    return x;
}

inline constexpr Indexes kIndexes = BuildIndexes();

inline __attribute__((always_inline)) __m512i Index(const void* table) {
    return _mm512_load_si512(table);
}

// Plane k of the sixteen pixels from p, none read beyond them.
inline __attribute__((always_inline)) __m512i PlaneOf(const uint16_t* p, int k) {
    const __m512i a = _mm512_loadu_si512(p);
    const __m512i b = _mm512_maskz_loadu_epi16(0xffff, p + 32);
    return _mm512_maskz_permutex2var_epi16(0x55555555, a, Index(kIndexes.spread[k]), b);
}
inline __attribute__((always_inline)) __m512i PlaneOf(const uint8_t* p, int k) {
    const __m512i a = _mm512_maskz_loadu_epi8((1ull << 48) - 1, p);
    return _mm512_maskz_permutexvar_epi8(0x1111111111111111ull, Index(kIndexes.bytes[k]), a);
}

// The sixteen pixels from three planes of values 0 .. 65535, stored at p.
inline __attribute__((always_inline)) void StorePixels(uint16_t* p, const __m512i (&planes)[3]) {
    const __m256i first = _mm512_cvtepi32_epi16(planes[0]);
    const __m512i pair =
        _mm512_inserti64x4(_mm512_castsi256_si512(first), _mm512_cvtepi32_epi16(planes[1]), 1);
    const __m512i third = _mm512_castsi256_si512(_mm512_cvtepi32_epi16(planes[2]));
    _mm512_storeu_si512(p, _mm512_permutex2var_epi16(pair, Index(kIndexes.scatter[0]), third));
    _mm512_mask_storeu_epi16(p + 32, 0xffff,
                             _mm512_permutex2var_epi16(pair, Index(kIndexes.scatter[1]), third));
}

}  // namespace homogeneity_avx512
}  // namespace vandrel
