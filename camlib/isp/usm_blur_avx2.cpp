/*
 * Computes a weighted sum across 2 * radius + 1 input rows, one output sample per column, for
 * 16-bit and 8-bit data. The vector loops take sixteen columns at a time: 32-bit sums start at the
 * rounding half, collect every tap, and are shifted and narrowed. TailTaps finishes the remaining
 * columns with the same formula. There is no CPU check here, so callers must only come here where
 * AVX2 is available.
 */
#include <immintrin.h>

#include "isp/usm_blur_avx2.h"

namespace vandrel {

namespace {

// Adding half a unit before the shift rounds to nearest instead of down.
constexpr uint32_t kHalf = 1u << (kBlurWeightBits - 1);

// Scalar form for the samples after the last whole vector; same formula.
template <typename T>
void TailTaps(const BlurKernel& k, const T* const* taps, T* dst, size_t begin, size_t count) {
    const int n = 2 * k.radius + 1;
    for (size_t i = begin; i < count; ++i) {
        uint32_t sum = 0;
        // If the weights add up to 1 << kBlurWeightBits, full-scale 16-bit samples still fit the
        // 32-bit sum.
        for (int t = 0; t < n; ++t) sum += k.weight[t] * taps[t][i];
        dst[i] = static_cast<T>((sum + kHalf) >> kBlurWeightBits);
    }
}

}  // namespace

void BlurTapsAvx2(const BlurKernel& k, const uint16_t* const* taps, uint16_t* dst, size_t count) {
    const int n = 2 * k.radius + 1;
    const __m256i half = _mm256_set1_epi32(kHalf);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i lo = half;
        __m256i hi = half;
        for (int t = 0; t < n; ++t) {
            const __m256i w = _mm256_set1_epi16(static_cast<short>(k.weight[t]));
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[t] + i));
            // AVX2 multiplies 16-bit lanes into separate low and high halves, which the unpacks
            // join into 32-bit products. Sample 40000 times weight 16384 gives high 10000 and low
            // 0. The high half must be the unsigned form, as samples can exceed 32767.
            const __m256i pl = _mm256_mullo_epi16(v, w);
            const __m256i ph = _mm256_mulhi_epu16(v, w);
            lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(pl, ph));
            hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(pl, ph));
        }
        lo = _mm256_srli_epi32(lo, kBlurWeightBits);
        hi = _mm256_srli_epi32(hi, kBlurWeightBits);
        // unpack/pack work within 128-bit lanes alike, so the order is kept.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi32(lo, hi));
    }
    TailTaps(k, taps, dst, i, count);
}

void BlurTapsAvx2(const BlurKernel& k, const uint8_t* const* taps, uint8_t* dst, size_t count) {
    const int n = 2 * k.radius + 1;
    const __m256i half = _mm256_set1_epi32(kHalf);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i lo = half;
        __m256i hi = half;
        // Two taps per multiply-add: samples fit 16 signed bits, and so do the
        // Q15 weights (the largest is 0.5). An odd last tap pairs with weight 0.
        for (int t = 0; t < n; t += 2) {
            // The tap count is odd, so the last pass has no partner. Loading the same row again
            // avoids reading past the pointer array, and its weight of 0 cancels it.
            const int t1 = t + 1 < n ? t + 1 : t;
            const uint32_t w1 = t + 1 < n ? k.weight[t + 1] : 0;
            // The low half weights a and the high half b, matching the order in which the unpacks
            // interleave them for the multiply-add.
            const __m256i w = _mm256_set1_epi32(static_cast<int>(k.weight[t] | (w1 << 16)));
            const __m256i a = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t] + i)));
            const __m256i b = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t1] + i)));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        lo = _mm256_srli_epi32(lo, kBlurWeightBits);
        hi = _mm256_srli_epi32(hi, kBlurWeightBits);
        const __m256i words = _mm256_packus_epi32(lo, hi);  // 16 results in order
        // Packing the two halves as 128-bit vectors keeps the bytes in order; a 256-bit pack would
        // work per lane and need a permute.
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
    }
    TailTaps(k, taps, dst, i, count);
}

}  // namespace vandrel
