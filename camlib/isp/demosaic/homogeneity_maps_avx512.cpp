// The homogeneity measure with 512-bit vectors: sixteen pixels of a row at a
// time in 32-bit lanes, for 3-sample pixels of bytes or of at most 15 bits,
// as the 256-bit form does it. A word or byte permute gathers each channel of
// sixteen pixels at once, where the 256-bit form needs three byte shuffles
// for eight; the square root goes through double precision as in the plain
// form, so the limits are the same.

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity_avx512.h"
#include "isp/demosaic/homogeneity_maps.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

struct Pixels {
    __m512i luma, blue, red;
};

using homogeneity_avx512::PlaneOf;

// Sixteen pixels from p as 32-bit lanes.
template <typename T>
VANDREL_INLINE Pixels Load(const T* p) {
    return {PlaneOf(p, 0), PlaneOf(p, 1), PlaneOf(p, 2)};
}

struct Distances {
    __m512i luma, chroma2;
};

VANDREL_INLINE Distances Between(const Pixels& p, const Pixels& q) {
    const __m512i b = _mm512_sub_epi32(q.blue, p.blue);
    const __m512i r = _mm512_sub_epi32(q.red, p.red);
    return {_mm512_abs_epi32(_mm512_sub_epi32(q.luma, p.luma)),
            _mm512_add_epi32(_mm512_mullo_epi32(b, b), _mm512_mullo_epi32(r, r))};
}

// floor(sqrt(v)) squared, through double precision as the plain form takes it.
VANDREL_INLINE __m512i RootSquared(__m512i v) {
    auto root = [](__m256i part) {
        return _mm512_maskz_cvttpd_epi32(0xff,
                                         _mm512_sqrt_pd(_mm512_maskz_cvtepi32_pd(0xff, part)));
    };
    const __m256i low = root(_mm512_maskz_extracti64x4_epi64(0xf, v, 0));
    const __m256i high = root(_mm512_maskz_extracti64x4_epi64(0xf, v, 1));
    const __m512i r = _mm512_maskz_inserti64x4(0xff, _mm512_castsi256_si512(low), high, 1);
    return _mm512_mullo_epi32(r, r);
}

// Lanes where the neighbour lies outside either limit.
VANDREL_INLINE __mmask16 Outside(const Distances& d, __m512i luma, __m512i chroma2) {
    return _mm512_cmpgt_epi32_mask(d.luma, luma) | _mm512_cmpgt_epi32_mask(d.chroma2, chroma2);
}

template <typename T>
int MeasureRow(const T* rowH, const T* rowV, ptrdiff_t pitch, int width, uint8_t* outH,
               uint8_t* outV) {
    const __m512i four = _mm512_set1_epi32(4), one = _mm512_set1_epi32(1);
    int x = 2;
    for (; x + 15 <= width - 3; x += 16) {
        const T* ph = rowH + 3 * x;
        const T* pv = rowV + 3 * x;
        const Pixels h = Load(ph), v = Load(pv);
        // Neighbours below, right, left, above.
        const Distances dh[4] = {Between(h, Load(ph + pitch)), Between(h, Load(ph + 3)),
                                 Between(h, Load(ph - 3)), Between(h, Load(ph - pitch))};
        const Distances dv[4] = {Between(v, Load(pv + pitch)), Between(v, Load(pv + 3)),
                                 Between(v, Load(pv - 3)), Between(v, Load(pv - pitch))};
        // Horizontal candidate: right (1) and left (2); vertical: below (0), above (3).
        const __m512i luma = _mm512_min_epi32(_mm512_max_epi32(dh[1].luma, dh[2].luma),
                                              _mm512_max_epi32(dv[0].luma, dv[3].luma));
        const __m512i chroma2 =
            RootSquared(_mm512_min_epi32(_mm512_max_epi32(dh[1].chroma2, dh[2].chroma2),
                                         _mm512_max_epi32(dv[0].chroma2, dv[3].chroma2)));
        __m512i countH = four, countV = four;
        for (int k = 0; k < 4; ++k) {
            countH = _mm512_mask_sub_epi32(countH, Outside(dh[k], luma, chroma2), countH, one);
            countV = _mm512_mask_sub_epi32(countV, Outside(dv[k], luma, chroma2), countV, one);
        }
        _mm512_mask_cvtepi32_storeu_epi8(outH + x, 0xffff, countH);
        _mm512_mask_cvtepi32_storeu_epi8(outV + x, 0xffff, countV);
    }
    return x;
}

}  // namespace

int MeasureHomogeneityRowUshortAvx512(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                      int width, uint8_t* outH, uint8_t* outV) {
    return MeasureRow(rowH, rowV, pitch, width, outH, outV);
}

int MeasureHomogeneityRowByteAvx512(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV) {
    return MeasureRow(rowH, rowV, pitch, width, outH, outV);
}

}  // namespace vandrel
