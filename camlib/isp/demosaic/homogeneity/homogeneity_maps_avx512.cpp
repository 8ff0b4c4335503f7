// The homogeneity measure with 512-bit vectors: sixteen pixels of a row at a
// time in 32-bit lanes, for 3-sample pixels of bytes or of at most 15 bits,
// as the 256-bit form does it (the row loop is theirs,
// homogeneity_measure_row.h). A word or byte permute gathers each channel of
// sixteen pixels at once, where the 256-bit form needs three byte shuffles
// for eight; the square root goes through double precision as in the plain
// form, so the limits are the same.

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_avx512.h"
#include "isp/demosaic/homogeneity/homogeneity_maps.h"
#include "isp/demosaic/homogeneity/homogeneity_measure_row.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

struct Lanes512 {
    using V = __m512i;
    using Mask = __mmask16;
    struct Pixels {
        V luma, blue, red;
    };
    struct Distances {
        V luma, chroma2;
    };
    static constexpr int kLanes = 16;

    // Sixteen pixels from p as 32-bit lanes.
    template <typename T>
    static VANDREL_INLINE Pixels Load(const T* p) {
        using homogeneity_avx512::PlaneOf;
        return {PlaneOf(p, 0), PlaneOf(p, 1), PlaneOf(p, 2)};
    }

    static VANDREL_INLINE V Sub(V a, V b) { return _mm512_sub_epi32(a, b); }
    static VANDREL_INLINE V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    static VANDREL_INLINE V Abs(V a) { return _mm512_abs_epi32(a); }
    static VANDREL_INLINE V MulLo(V a, V b) { return _mm512_mullo_epi32(a, b); }
    static VANDREL_INLINE V Min(V a, V b) { return _mm512_min_epi32(a, b); }
    static VANDREL_INLINE V Max(V a, V b) { return _mm512_max_epi32(a, b); }
    static VANDREL_INLINE V Splat(int v) { return _mm512_set1_epi32(v); }
    static VANDREL_INLINE Mask Greater(V a, V b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static VANDREL_INLINE Mask Either(Mask a, Mask b) { return a | b; }

    // floor(sqrt(v)) squared, through double precision as the plain form takes it.
    static VANDREL_INLINE V RootSquared(V v) {
        auto root = [](__m256i part) {
            return _mm512_maskz_cvttpd_epi32(0xff,
                                             _mm512_sqrt_pd(_mm512_maskz_cvtepi32_pd(0xff, part)));
        };
        const __m256i low = root(_mm512_maskz_extracti64x4_epi64(0xf, v, 0));
        const __m256i high = root(_mm512_maskz_extracti64x4_epi64(0xf, v, 1));
        const __m512i r = _mm512_maskz_inserti64x4(0xff, _mm512_castsi256_si512(low), high, 1);
        return _mm512_mullo_epi32(r, r);
    }
    static VANDREL_INLINE V CountDown(V counts, Mask m) {
        return _mm512_mask_sub_epi32(counts, m, counts, _mm512_set1_epi32(1));
    }
    static VANDREL_INLINE void StoreCounts(uint8_t* out, V counts) {
        _mm512_mask_cvtepi32_storeu_epi8(out, 0xffff, counts);
    }
};

}  // namespace

int MeasureHomogeneityRowUshortAvx512(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                      int width, uint8_t* outH, uint8_t* outV) {
    return homogeneity_measure::MeasureRow<Lanes512>(rowH, rowV, pitch, width, outH, outV, 2);
}

int MeasureHomogeneityRowByteAvx512(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV) {
    return homogeneity_measure::MeasureRow<Lanes512>(rowH, rowV, pitch, width, outH, outV, 2);
}

}  // namespace vandrel
