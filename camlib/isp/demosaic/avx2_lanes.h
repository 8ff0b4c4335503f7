#pragma once
// 256-bit vectors as values of eight 32-bit lanes (samples of up to 16 bits)
// or of sixteen 16-bit lanes (byte samples), with the arithmetic the edge-
// and gradient-directed terms are written in (edge_terms.h,
// gradients_terms.h), and the loads and stores their vector forms share.
// For *_avx2.cpp files only; internal linkage keeps each file's copy built
// with its own flags.
#include <immintrin.h>

#include <cstdint>

#include "isp/interleave3_avx2.h"

namespace vandrel {
namespace avx2_lanes {
namespace {

#define VANDREL_LANE inline __attribute__((always_inline))

// ---- eight 32-bit lanes

struct Lanes32 {
    __m256i v;

    static Lanes32 Splat(int v) { return {_mm256_set1_epi32(v)}; }
    static Lanes32 Zero() { return {_mm256_setzero_si256()}; }
};

VANDREL_LANE Lanes32 operator+(Lanes32 a, Lanes32 b) {
    return {_mm256_add_epi32(a.v, b.v)};
}
VANDREL_LANE Lanes32 operator-(Lanes32 a, Lanes32 b) {
    return {_mm256_sub_epi32(a.v, b.v)};
}
VANDREL_LANE Lanes32 operator>>(Lanes32 a, int s) {
    return {_mm256_srai_epi32(a.v, s)};
}
VANDREL_LANE Lanes32 Abs(Lanes32 a) {
    return {_mm256_abs_epi32(a.v)};
}
VANDREL_LANE Lanes32 AbsDiff(Lanes32 a, Lanes32 b) {
    return {_mm256_abs_epi32(_mm256_sub_epi32(a.v, b.v))};
}
VANDREL_LANE Lanes32 HalfAbsDiff(Lanes32 a, Lanes32 b) {
    return {_mm256_srli_epi32(_mm256_abs_epi32(_mm256_sub_epi32(a.v, b.v)), 1)};
}
VANDREL_LANE Lanes32 Twice(Lanes32 a) {
    return {_mm256_add_epi32(a.v, a.v)};
}
VANDREL_LANE Lanes32 Thrice(Lanes32 a) {
    return {_mm256_add_epi32(_mm256_add_epi32(a.v, a.v), a.v)};
}
VANDREL_LANE __m256i Less(Lanes32 a, Lanes32 b) {
    return _mm256_cmpgt_epi32(b.v, a.v);
}
VANDREL_LANE Lanes32 Select(__m256i m, Lanes32 a, Lanes32 b) {
    return {_mm256_blendv_epi8(b.v, a.v, m)};
}
// Division by 4 truncated toward zero: negative values are raised by 3 first.
VANDREL_LANE Lanes32 Quarter(Lanes32 a) {
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(a.v, 31), _mm256_set1_epi32(3));
    return {_mm256_srai_epi32(_mm256_add_epi32(a.v, bias), 2)};
}
VANDREL_LANE Lanes32 Limit(Lanes32 v, Lanes32 max) {
    return {_mm256_min_epi32(_mm256_max_epi32(v.v, _mm256_setzero_si256()), max.v)};
}
VANDREL_LANE Lanes32 Min(Lanes32 a, Lanes32 b) {
    return {_mm256_min_epi32(a.v, b.v)};
}
VANDREL_LANE Lanes32 Max(Lanes32 a, Lanes32 b) {
    return {_mm256_max_epi32(a.v, b.v)};
}
// -1 in the lanes where a > b.
VANDREL_LANE __m256i Greater(Lanes32 a, Lanes32 b) {
    return _mm256_cmpgt_epi32(a.v, b.v);
}
// a in the lanes where m is 0, else 0.
VANDREL_LANE Lanes32 Unless(__m256i m, Lanes32 a) {
    return {_mm256_andnot_si256(m, a.v)};
}
// Half of a non-negative a, rounded down.
VANDREL_LANE Lanes32 Halve(Lanes32 a) {
    return {_mm256_srli_epi32(a.v, 1)};
}

// Samples x .. x + 15 of a row as two vectors: those at x, x + 2, .. and those
// at x + 1, x + 3, ..
VANDREL_LANE void LoadPair(const uint16_t* p, Lanes32& even, Lanes32& odd) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    even.v = _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF));
    odd.v = _mm256_srli_epi32(v, 16);
}

// ---- sixteen 16-bit lanes

struct Lanes16 {
    __m256i v;

    static Lanes16 Splat(int v) { return {_mm256_set1_epi16(static_cast<int16_t>(v))}; }
    static Lanes16 Zero() { return {_mm256_setzero_si256()}; }
};

VANDREL_LANE Lanes16 operator+(Lanes16 a, Lanes16 b) {
    return {_mm256_add_epi16(a.v, b.v)};
}
VANDREL_LANE Lanes16 operator-(Lanes16 a, Lanes16 b) {
    return {_mm256_sub_epi16(a.v, b.v)};
}
VANDREL_LANE Lanes16 operator>>(Lanes16 a, int s) {
    return {_mm256_srai_epi16(a.v, s)};
}
VANDREL_LANE Lanes16 Abs(Lanes16 a) {
    return {_mm256_abs_epi16(a.v)};
}
VANDREL_LANE Lanes16 AbsDiff(Lanes16 a, Lanes16 b) {
    return {_mm256_abs_epi16(_mm256_sub_epi16(a.v, b.v))};
}
VANDREL_LANE Lanes16 HalfAbsDiff(Lanes16 a, Lanes16 b) {
    return {_mm256_srli_epi16(_mm256_abs_epi16(_mm256_sub_epi16(a.v, b.v)), 1)};
}
VANDREL_LANE Lanes16 Twice(Lanes16 a) {
    return {_mm256_add_epi16(a.v, a.v)};
}
VANDREL_LANE Lanes16 Thrice(Lanes16 a) {
    return {_mm256_add_epi16(_mm256_add_epi16(a.v, a.v), a.v)};
}
VANDREL_LANE __m256i Less(Lanes16 a, Lanes16 b) {
    return _mm256_cmpgt_epi16(b.v, a.v);
}
VANDREL_LANE Lanes16 Select(__m256i m, Lanes16 a, Lanes16 b) {
    return {_mm256_blendv_epi8(b.v, a.v, m)};
}
// Division by 4 truncated toward zero: negative values are raised by 3 first.
VANDREL_LANE Lanes16 Quarter(Lanes16 a) {
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi16(a.v, 15), _mm256_set1_epi16(3));
    return {_mm256_srai_epi16(_mm256_add_epi16(a.v, bias), 2)};
}
VANDREL_LANE Lanes16 Limit(Lanes16 v, Lanes16 max) {
    return {_mm256_min_epi16(_mm256_max_epi16(v.v, _mm256_setzero_si256()), max.v)};
}
VANDREL_LANE Lanes16 Min(Lanes16 a, Lanes16 b) {
    return {_mm256_min_epi16(a.v, b.v)};
}
VANDREL_LANE Lanes16 Max(Lanes16 a, Lanes16 b) {
    return {_mm256_max_epi16(a.v, b.v)};
}
// -1 in the lanes where a > b.
VANDREL_LANE __m256i Greater(Lanes16 a, Lanes16 b) {
    return _mm256_cmpgt_epi16(a.v, b.v);
}
// a in the lanes where m is 0, else 0.
VANDREL_LANE Lanes16 Unless(__m256i m, Lanes16 a) {
    return {_mm256_andnot_si256(m, a.v)};
}
// Half of a non-negative a, rounded down.
VANDREL_LANE Lanes16 Halve(Lanes16 a) {
    return {_mm256_srli_epi16(a.v, 1)};
}

// Byte samples of 32 columns from p: those at even columns (set 0) or at odd
// ones (set 1) in 16-bit lanes.
VANDREL_LANE Lanes16 LoadByteSet(const uint8_t* p, int set) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return {set == 0 ? _mm256_and_si256(v, _mm256_set1_epi16(0xFF)) : _mm256_srli_epi16(v, 8)};
}

// The values of both sets (16-bit lanes, each at most 255) as bytes in pixel
// order: even columns from `even`, odd ones from `odd`.
VANDREL_LANE __m256i MergeBytes(__m256i even, __m256i odd) {
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Three channels of 32 pixels stored as pixels of `channels` bytes; of four
// channels the fourth is not ours to write.
VANDREL_LANE void StoreBytePixels(uint8_t* px, int channels, const __m256i (&bytes)[3]) {
    if (channels == 3) {
        interleave3::Store32(px, bytes[0], bytes[1], bytes[2]);
        return;
    }
    alignas(32) uint8_t values[3][32];
    for (int ch = 0; ch < 3; ++ch) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(values[ch]), bytes[ch]);
    }
    for (int i = 0; i < 32; ++i, px += channels) {
        px[0] = values[0][i];
        px[1] = values[1][i];
        px[2] = values[2][i];
    }
}

#undef VANDREL_LANE

}  // namespace
}  // namespace avx2_lanes
}  // namespace vandrel
