// The homogeneity method's refinement with 128-bit vectors: one pixel at a
// time, as the pass must go (each pixel reads its refined left and upper
// neighbours), but the two colour differences of a neighbour side by side in
// one vector, so that a single sorting network yields both medians. Lanes:
// 0 the first channel less green, 1 zero, 2 the third less green, 3 unused.
// The refined left neighbour stays in registers.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "isp/demosaic/homogeneity_rows.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

// Four samples from p in 32-bit lanes (the fourth belongs to the next pixel
// or the unused channel; its lane is never read).
VANDREL_INLINE __m128i Samples(const uint16_t* p) {
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
VANDREL_INLINE __m128i Samples(const uint8_t* p) {
    int32_t four;
    std::memcpy(&four, p, 4);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
}

// The colour differences of the pixel at p.
template <typename T>
VANDREL_INLINE __m128i Differences(const T* p) {
    const __m128i v = Samples(p);
    return _mm_sub_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
}

VANDREL_INLINE void Exchange(__m128i& a, __m128i& b) {
    const __m128i lo = _mm_min_epi32(a, b);
    b = _mm_max_epi32(a, b);
    a = lo;
}

// x / 2 truncated toward zero.
VANDREL_INLINE __m128i Half(__m128i x) {
    return _mm_srai_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 31)), 1);
}

// The mean of the two middle values of eight, by the plain form's network.
VANDREL_INLINE __m128i MedianOf8(__m128i v0, __m128i v1, __m128i v2, __m128i v3, __m128i v4,
                                 __m128i v5, __m128i v6, __m128i v7) {
    Exchange(v0, v2), Exchange(v1, v3), Exchange(v4, v6), Exchange(v5, v7);
    Exchange(v0, v4), Exchange(v1, v5), Exchange(v2, v6), Exchange(v3, v7);
    Exchange(v0, v1), Exchange(v2, v3), Exchange(v4, v5), Exchange(v6, v7);
    Exchange(v2, v4), Exchange(v3, v5);
    Exchange(v1, v4), Exchange(v3, v6);
    Exchange(v3, v4);
    return Half(_mm_add_epi32(v4, v3));
}

// The sum less the two extremes, halved: the mean of the two middle values of four.
VANDREL_INLINE __m128i MedianOf4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i low = _mm_min_epi32(_mm_min_epi32(a, b), _mm_min_epi32(c, d));
    const __m128i high = _mm_max_epi32(_mm_max_epi32(a, b), _mm_max_epi32(c, d));
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d));
    return Half(_mm_sub_epi32(sum, _mm_add_epi32(low, high)));
}

inline int Limit(int v, int max) {
    return v < 0 ? 0 : v > max ? max : v;
}

template <typename T>
void RefineRow(const T* above, T* mid, const T* below, int width, int c, int max, int xBegin,
               int xEnd) {
    const int first = xBegin > 2 ? xBegin : 2;
    const int last = xEnd - 1 < width - 3 ? xEnd - 1 : width - 3;
    if (first > last) return;
    // Column first - 1: refined already, or column 1, which this pass leaves.
    __m128i left = Differences(mid + static_cast<ptrdiff_t>(first - 1) * c);
    for (int x = first; x <= last; ++x) {
        const ptrdiff_t i = static_cast<ptrdiff_t>(x) * c;
        const __m128i up = Differences(above + i), right = Differences(mid + i + c);
        const __m128i down = Differences(below + i);
        const __m128i medians =
            MedianOf8(Differences(above + i - c), up, Differences(above + i + c), left, right,
                      Differences(below + i - c), down, Differences(below + i + c));
        // The four nearer neighbours' medians of the negated differences: the
        // negated median, as the mean of the middle two truncates symmetrically.
        const __m128i nearer = MedianOf4(up, left, right, down);
        T* p = mid + i;
        const int g = p[1];
        const int first = Limit(g + _mm_cvtsi128_si32(medians), max);
        const int third = Limit(g + _mm_extract_epi32(medians, 2), max);
        const int m0 = -_mm_cvtsi128_si32(nearer), m2 = -_mm_extract_epi32(nearer, 2);
        const int green = Limit((first + third + m0 + m2) / 2, max);
        p[0] = static_cast<T>(first);
        p[1] = static_cast<T>(green);
        p[2] = static_cast<T>(third);
        left = _mm_setr_epi32(first - green, 0, third - green, 0);
    }
}

}  // namespace

void RefineRowUshortAvx2(const uint16_t* above, uint16_t* mid, const uint16_t* below, int width,
                         int channels, int max, int xBegin, int xEnd) {
    RefineRow(above, mid, below, width, channels, max, xBegin, xEnd);
}

void RefineRowByteAvx2(const uint8_t* above, uint8_t* mid, const uint8_t* below, int width,
                       int channels, int max, int xBegin, int xEnd) {
    RefineRow(above, mid, below, width, channels, max, xBegin, xEnd);
}

}  // namespace vandrel
