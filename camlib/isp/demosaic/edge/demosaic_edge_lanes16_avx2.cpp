// The edge-directed demosaic of byte samples and of 16-bit samples of up to 12
// bits with 256-bit vectors of sixteen 16-bit lanes: the lane set of
// edge_rows16.h for AVX2, with the interpolation and pixel stores of
// edge_lanes16_avx2.h.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_lanes16_avx2.h"
#include "isp/demosaic/edge/edge_rows16.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using Vec = avx2_lanes::Lanes16;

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
    static VANDREL_INLINE void Store(int16_t* p, V v) { edge_lanes16_avx2::StoreVector(p, v.v); }
    static VANDREL_INLINE V Splat(int v) { return V::Splat(v); }

    // Samples p[0 .. 31] by column parity.
    static VANDREL_INLINE void Split(const uint8_t* p, int16_t* even, int16_t* odd) {
        static_assert(sizeof(T) == 1);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        edge_lanes16_avx2::StoreVector(even, _mm256_and_si256(v, _mm256_set1_epi16(0xFF)));
        edge_lanes16_avx2::StoreVector(odd, _mm256_srli_epi16(v, 8));
    }
    static VANDREL_INLINE void Split(const uint16_t* p, int16_t* even, int16_t* odd) {
        static_assert(sizeof(T) == 2);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        const __m256i e = _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        const __m256i o = _mm256_packus_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16));
        edge_lanes16_avx2::StoreVector(even, _mm256_permute4x64_epi64(e, 0xD8));
        edge_lanes16_avx2::StoreVector(odd, _mm256_permute4x64_epi64(o, 0xD8));
    }

    static VANDREL_INLINE void StorePixels(T* px, int channels, const V (&channel)[3][2]) {
        edge_lanes16_avx2::StorePixels(px, channels, channel);
    }
};

}  // namespace

__attribute__((flatten)) void DemosaicEdgeInteriorUshort12Avx2(const EdgeFrame& frame) {
    edge_rows16::WalkStrips<uint16_t, Avx2Lanes16<uint16_t>>(frame);
}

}  // namespace vandrel
