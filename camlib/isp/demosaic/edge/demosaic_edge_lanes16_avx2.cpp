// The edge-directed demosaic of byte samples and of 16-bit samples of up to 12
// bits with 256-bit vectors of sixteen 16-bit lanes: the lane set of
// edge_rows16.h for AVX2. Only the quotient of InterpolateEdge widens, to
// single precision, exact here (see ProductQuotient).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_pixels_avx2.h"
#include "isp/demosaic/edge/edge_rows16.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using Vec = avx2_lanes::Lanes16;

// (n1 * n2) / d truncated, lane by lane. The product of two 16-bit lanes is
// widened to 32 bits and divided in single precision. Samples of at most 12
// bits give |n1 n2| <= 4095^2 < 2^24 and |d| <= 4095, exact as floats; where
// the quotient is used it lies below 4096 in magnitude, so its rounding error
// (at most 2^-13) stays below the 1/|d| >= 1/4095 between a quotient that is
// no whole number and the next one. The lanes leave and return in the same
// order: unpack and pack pair up alike.
VANDREL_INLINE __m256i ProductQuotient(__m256i n1, __m256i n2, __m256i d) {
    const __m256i low = _mm256_mullo_epi16(n1, n2), high = _mm256_mulhi_epi16(n1, n2);
    const __m256i dHigh = _mm256_srai_epi16(d, 15);
    auto divide = [](__m256i product, __m256i divisor) {
        return _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_cvtepi32_ps(product), _mm256_cvtepi32_ps(divisor)));
    };
    const __m256i first = divide(_mm256_unpacklo_epi16(low, high), _mm256_unpacklo_epi16(d, dHigh));
    const __m256i second =
        divide(_mm256_unpackhi_epi16(low, high), _mm256_unpackhi_epi16(d, dHigh));
    return _mm256_packs_epi32(first, second);
}

}  // namespace

// The edge terms (edge_terms.h) find the interpolation of these lanes beside
// their arithmetic.
namespace avx2_lanes {
namespace {

// InterpolateEdge from the green steps rise = g1 - g0 and next = g2 - g1, the
// first colour c0 and the colour step c2 - c0. g1 lies strictly between when
// both steps are non-zero and of one sign; the curvature's quarter truncates
// toward zero as |a| / 4 with a's sign; (c0 + c2) / 2 is c0 + step / 2
// rounded down.
VANDREL_INLINE Vec Interpolate(Vec rise, Vec next, Vec c0, Vec step, bool) {
    const __m256i between =
        _mm256_cmpgt_epi16(_mm256_sign_epi16(rise.v, next.v), _mm256_setzero_si256());
    const __m256i curvature = _mm256_sub_epi16(rise.v, next.v);
    const __m256i quarter =
        _mm256_sign_epi16(_mm256_srli_epi16(_mm256_abs_epi16(curvature), 2), curvature);
    const __m256i outside = _mm256_add_epi16(quarter, _mm256_srai_epi16(step.v, 1));
    // Lanes not strictly between may divide by zero; their quotients are not used.
    const __m256i quotient = ProductQuotient(step.v, rise.v, _mm256_add_epi16(rise.v, next.v));
    return {_mm256_add_epi16(c0.v, _mm256_blendv_epi8(outside, quotient, between))};
}

}  // namespace
}  // namespace avx2_lanes

namespace {

// ---- the lane set

template <typename T>
struct Avx2Lanes16 {
    using V = Vec;
    static constexpr int kLanes = 16;

    // An interpolated value limited to 0 .. max; the byte stores' saturating
    // pack takes the lower limit.
    static VANDREL_INLINE V Clamp(V v, V max) {
        if constexpr (sizeof(T) == 1) {
            return avx2_lanes::Min(v, max);
        } else {
            return avx2_lanes::Limit(v, max);
        }
    }

    static VANDREL_INLINE V Load(const int16_t* p) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    static VANDREL_INLINE void Store(int16_t* p, V v) { edge_pixels_avx2::StoreVector(p, v.v); }
    static VANDREL_INLINE V Splat(int v) { return V::Splat(v); }

    // Samples p[0 .. 31] by column parity.
    static VANDREL_INLINE void Split(const uint8_t* p, int16_t* even, int16_t* odd) {
        static_assert(sizeof(T) == 1);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        edge_pixels_avx2::StoreVector(even, _mm256_and_si256(v, _mm256_set1_epi16(0xFF)));
        edge_pixels_avx2::StoreVector(odd, _mm256_srli_epi16(v, 8));
    }
    static VANDREL_INLINE void Split(const uint16_t* p, int16_t* even, int16_t* odd) {
        static_assert(sizeof(T) == 2);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        const __m256i e = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        const __m256i o = _mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16));
        edge_pixels_avx2::StoreVector(even, _mm256_permute4x64_epi64(e, 0xD8));
        edge_pixels_avx2::StoreVector(odd, _mm256_permute4x64_epi64(o, 0xD8));
    }

    static VANDREL_INLINE void StorePixels(T* px, int channels, const V (&channel)[3][2]) {
        edge_pixels_avx2::StorePixels(px, channels, channel);
    }
};

}  // namespace

__attribute__((flatten)) void DemosaicEdgeInteriorUshort12Avx2(const EdgeFrame& frame) {
    edge_rows16::WalkStrips<uint16_t, Avx2Lanes16<uint16_t>>(frame);
}

}  // namespace vandrel
