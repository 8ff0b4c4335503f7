// The homogeneity method's luma and chroma with 512-bit vectors, for 16-bit
// samples: sixteen pixels of a candidate row at a time, in double precision
// with the plain form's products and sums in its order (no fused steps), so
// every sample is the same. Word permutes take the channels apart and put
// them back together (homogeneity_avx512.h), where the 256-bit form needs
// three byte shuffles per channel for eight pixels.

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_avx512.h"
#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_ycc.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using homogeneity_avx512::PlaneOf;
using homogeneity_avx512::StorePixels;

struct Weights {
    __m512d g, r, b, offset;
};

// ((g wg + r wr) + b wb) + offset, limited to 0 .. max and truncated; the
// order of the two outer sums does not change a double's value.
VANDREL_INLINE __m256i Convert(const Weights& w, __m512d r, __m512d g, __m512d b, __m512d top) {
    const __m512d sum =
        _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(w.g, g), _mm512_mul_pd(w.r, r)),
                                    _mm512_mul_pd(w.b, b)),
                      w.offset);
    return _mm512_cvttpd_epi32(_mm512_min_pd(_mm512_max_pd(sum, _mm512_setzero_pd()), top));
}

// Samples 0 .. 7 and 8 .. 15 of a plane as doubles.
VANDREL_INLINE __m512d Low(__m512i plane) {
    return _mm512_cvtepi32_pd(_mm512_castsi512_si256(plane));
}
VANDREL_INLINE __m512d High(__m512i plane) {
    return _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(plane, 1));
}

}  // namespace

int YccRowUshortAvx512(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red,
                       int max) {
    using namespace homogeneity_ycc;
    const double k = max / 255;
    const Weights weights[3] = {
        {_mm512_set1_pd(kYG), _mm512_set1_pd(kYR), _mm512_set1_pd(kYB), _mm512_set1_pd(16.0 * k)},
        {_mm512_set1_pd(kCbG), _mm512_set1_pd(kCbR), _mm512_set1_pd(kCbB),
         _mm512_set1_pd(128.0 * k)},
        {_mm512_set1_pd(kCrG), _mm512_set1_pd(kCrR), _mm512_set1_pd(kCrB),
         _mm512_set1_pd(128.0 * k)}};
    const __m512d top = _mm512_set1_pd(max);
    int x = xBegin;
    for (; x + 15 <= xLast; x += 16) {
        const uint16_t* p = candidate + 3 * static_cast<ptrdiff_t>(x);
        const __m512i r = PlaneOf(p, red), g = PlaneOf(p, 1), b = PlaneOf(p, 2 - red);
        const __m512d rl = Low(r), gl = Low(g), bl = Low(b);
        const __m512d rh = High(r), gh = High(g), bh = High(b);
        __m512i planes[3];
        for (int c = 0; c < 3; ++c)
            planes[c] =
                _mm512_inserti64x4(_mm512_castsi256_si512(Convert(weights[c], rl, gl, bl, top)),
                                   Convert(weights[c], rh, gh, bh, top), 1);
        StorePixels(ycc + 3 * static_cast<ptrdiff_t>(x), planes);
    }
    return x;
}

}  // namespace vandrel
