// The homogeneity method's luma and chroma with 256-bit vectors, for 16-bit
// samples: eight pixels of a candidate row at a time, in double precision
// with the plain form's products and sums in its order (no fused steps), so
// every sample is the same.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_shuffles.h"
#include "isp/demosaic/homogeneity/homogeneity_ycc.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using homogeneity_shuffles::GatherPlane;
using homogeneity_shuffles::LoadPixels;
using homogeneity_shuffles::StorePixels;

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
        __m128i chunks[3];
        LoadPixels(candidate + 3 * static_cast<ptrdiff_t>(x), chunks);
        const __m128i r = GatherPlane(chunks, red), g = GatherPlane(chunks, 1),
                      b = GatherPlane(chunks, 2 - red);
        const __m256d rl = Low(r), gl = Low(g), bl = Low(b);
        const __m256d rh = High(r), gh = High(g), bh = High(b);
        __m128i planes[3];
        for (int p = 0; p < 3; ++p)
            planes[p] = _mm_packus_epi32(Convert(weights[p], rl, gl, bl, top),
                                         Convert(weights[p], rh, gh, bh, top));
        StorePixels(ycc + 3 * static_cast<ptrdiff_t>(x), planes);
    }
    return x;
}

}  // namespace vandrel
