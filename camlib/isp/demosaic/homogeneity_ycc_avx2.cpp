// The homogeneity method's luma and chroma with 256-bit vectors, for 16-bit
// samples: eight pixels of a candidate row at a time, in double precision
// with the plain form's products and sums in its order (no fused steps), so
// every sample is the same.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity_rows.h"
#include "isp/demosaic/homogeneity_shuffles.h"
#include "isp/demosaic/homogeneity_ycc.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using homogeneity_shuffles::kShuffles;

VANDREL_INLINE __m128i Shuffle(__m128i v, const int8_t* mask) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
}

// One plane of the three chunks: eight 16-bit samples.
VANDREL_INLINE __m128i Plane(const __m128i (&chunks)[3], int plane) {
    return _mm_or_si128(_mm_or_si128(Shuffle(chunks[0], kShuffles.gather[plane][0]),
                                     Shuffle(chunks[1], kShuffles.gather[plane][1])),
                        Shuffle(chunks[2], kShuffles.gather[plane][2]));
}

// The low or high four samples of a plane as doubles.
VANDREL_INLINE __m256d Low(__m128i plane) {
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(plane));
}
VANDREL_INLINE __m256d High(__m128i plane) {
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(plane, 8)));
}

struct Weights {
    __m256d g, r, b, offset;
};

// ((g wg + r wr) + b wb) + offset, limited to 0 .. max and truncated; the
// order of the two outer sums does not change a double's value.
VANDREL_INLINE __m128i Convert(const Weights& w, __m256d r, __m256d g, __m256d b, __m256d top) {
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(w.g, g), _mm256_mul_pd(w.r, r)),
                                    _mm256_mul_pd(w.b, b)),
                      w.offset);
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), top));
}

}  // namespace

int YccRowUshortAvx2(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red,
                     int max) {
    using namespace homogeneity_ycc;
    const double k = max / 255;
    const Weights weights[3] = {
        {_mm256_set1_pd(kYG), _mm256_set1_pd(kYR), _mm256_set1_pd(kYB), _mm256_set1_pd(16.0 * k)},
        {_mm256_set1_pd(kCbG), _mm256_set1_pd(kCbR), _mm256_set1_pd(kCbB),
         _mm256_set1_pd(128.0 * k)},
        {_mm256_set1_pd(kCrG), _mm256_set1_pd(kCrR), _mm256_set1_pd(kCrB),
         _mm256_set1_pd(128.0 * k)}};
    const __m256d top = _mm256_set1_pd(max);
    int x = xBegin;
    for (; x + 7 <= xLast; x += 8) {
        const auto* from =
            reinterpret_cast<const __m128i*>(candidate + 3 * static_cast<ptrdiff_t>(x));
        const __m128i chunks[3] = {_mm_loadu_si128(from), _mm_loadu_si128(from + 1),
                                   _mm_loadu_si128(from + 2)};
        const __m128i r = Plane(chunks, red), g = Plane(chunks, 1), b = Plane(chunks, 2 - red);
        const __m256d rl = Low(r), gl = Low(g), bl = Low(b);
        const __m256d rh = High(r), gh = High(g), bh = High(b);
        __m128i planes[3];
        for (int p = 0; p < 3; ++p)
            planes[p] = _mm_packus_epi32(Convert(weights[p], rl, gl, bl, top),
                                         Convert(weights[p], rh, gh, bh, top));
        auto* to = reinterpret_cast<__m128i*>(ycc + 3 * static_cast<ptrdiff_t>(x));
        for (int chunk = 0; chunk < 3; ++chunk) {
            const __m128i bytes =
                _mm_or_si128(_mm_or_si128(Shuffle(planes[0], kShuffles.scatter[chunk][0]),
                                          Shuffle(planes[1], kShuffles.scatter[chunk][1])),
                             Shuffle(planes[2], kShuffles.scatter[chunk][2]));
            _mm_storeu_si128(to + chunk, bytes);
        }
    }
    return x;
}

}  // namespace vandrel
