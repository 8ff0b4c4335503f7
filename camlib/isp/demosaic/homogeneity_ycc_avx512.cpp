// The homogeneity method's luma and chroma with 512-bit vectors, for 16-bit
// samples: sixteen pixels of a candidate row at a time, in double precision
// with the plain form's products and sums in its order (no fused steps), so
// every sample is the same. Word permutes take the channels apart and put
// them back together, where the 256-bit form needs three byte shuffles per
// channel for eight pixels.
#if defined(__GNUC__) && !defined(__clang__)
// The 512-bit intrinsics of this compiler start many operations from an
// undefined register, which its flow analysis takes for a value read before
// it is set: the warning says nothing about this code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity_rows.h"
#include "isp/demosaic/homogeneity_ycc.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

// Word indexes: gather[k] takes sample k of the sixteen pixels (48 words from
// two registers) into words 0 .. 15; scatter[part] puts words 0 .. 31 (or
// 32 .. 47) of the sixteen pixels together from planes 0 and 1 (words 0 .. 15
// and 16 .. 31 of the first register) and plane 2 (the second).
struct Indexes {
    __m512i gather[3];
    __m512i scatter[2];
};

Indexes BuildIndexes() {
    alignas(64) int16_t words[5][32] = {};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 16; ++j) words[k][j] = static_cast<int16_t>(3 * j + k);
    for (int i = 0; i < 48; ++i) {
        const int pixel = i / 3, plane = i % 3;
        const int from = plane == 2 ? 32 + pixel : 16 * plane + pixel;
        words[3 + i / 32][i % 32] = static_cast<int16_t>(from);
    }
    Indexes x;
    for (int k = 0; k < 3; ++k) x.gather[k] = _mm512_load_si512(words[k]);
    for (int part = 0; part < 2; ++part) x.scatter[part] = _mm512_load_si512(words[3 + part]);
    return x;
}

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

// Samples 0 .. 7 and 8 .. 15 of a plane (words 0 .. 15) as doubles.
VANDREL_INLINE __m512d Low(__m512i plane) {
    return _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm512_castsi512_si128(plane)));
}
VANDREL_INLINE __m512d High(__m512i plane) {
    return _mm512_cvtepi32_pd(_mm256_cvtepu16_epi32(_mm512_extracti32x4_epi32(plane, 1)));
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
    const Indexes index = BuildIndexes();
    int x = xBegin;
    for (; x + 15 <= xLast; x += 16) {
        const uint16_t* p = candidate + 3 * static_cast<ptrdiff_t>(x);
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_maskz_loadu_epi16(0xffff, p + 32);
        auto plane = [&](int c) { return _mm512_permutex2var_epi16(a, index.gather[c], b); };
        const __m512i r = plane(red), g = plane(1), bl = plane(2 - red);
        const __m512d rl = Low(r), gl = Low(g), blo = Low(bl);
        const __m512d rh = High(r), gh = High(g), bhi = High(bl);
        __m512i out[3];
        for (int c = 0; c < 3; ++c) {
            const __m512i both =
                _mm512_inserti64x4(_mm512_castsi256_si512(Convert(weights[c], rl, gl, blo, top)),
                                   Convert(weights[c], rh, gh, bhi, top), 1);
            out[c] = _mm512_castsi256_si512(_mm512_cvtepi32_epi16(both));
        }
        const __m512i first = _mm512_inserti64x4(out[0], _mm512_castsi512_si256(out[1]), 1);
        uint16_t* q = ycc + 3 * static_cast<ptrdiff_t>(x);
        _mm512_storeu_si512(q, _mm512_permutex2var_epi16(first, index.scatter[0], out[2]));
        _mm512_mask_storeu_epi16(q + 32, 0xffff,
                                 _mm512_permutex2var_epi16(first, index.scatter[1], out[2]));
    }
    return x;
}

}  // namespace vandrel
