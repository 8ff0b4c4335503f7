#pragma once
// What the edge-directed demosaic's AVX2 forms in 16-bit lanes share (bytes,
// and 16-bit samples of up to 12 bits): the interpolation of the edge terms
// for the lanes, and the pixel stores, channel values by lane set (set 0 the
// even columns of 32 pixels) interleaved into 3-sample pixels or written
// into 4-sample pixels without their fourth sample. For *_avx2.cpp files
// only; internal linkage keeps each file's copy built with its own flags.
#include <immintrin.h>

#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"

namespace vandrel {

#define VANDREL_INLINE inline __attribute__((always_inline))

// The edge terms (edge_terms.h) find the interpolation of these lanes beside
// their arithmetic.
namespace avx2_lanes {
namespace {

using Vec = Lanes16;

// (n1 * n2) / d truncated, lane by lane. The product of two 16-bit lanes is
// widened to 32 bits and divided in single precision. Samples of at most 12
// bits give |n1 n2| <= 4095^2 < 2^24 and |d| <= 4095, exact as floats; where
// the quotient is used it lies below 4096 in magnitude, so its rounding error
// (at most 2^-13) stays below the 1/|d| >= 1/4095 between a quotient that is
// no whole number and the next one. The lanes leave and return in the same
// order: unpack and pack pair up alike.
VANDREL_INLINE __m256i ProductQuotient16(__m256i n1, __m256i n2, __m256i d) {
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
    const __m256i quotient = ProductQuotient16(step.v, rise.v, _mm256_add_epi16(rise.v, next.v));
    return {_mm256_add_epi16(c0.v, _mm256_blendv_epi8(outside, quotient, between))};
}

}  // namespace
}  // namespace avx2_lanes

namespace edge_lanes16_avx2 {
namespace {

using Vec = avx2_lanes::Lanes16;

// Three planes of a 128-bit half into three 16-byte chunks of pixels: each
// plane shuffled so that its samples sit where the chunks want them
// (`shuffle`), then chunk j picks plane (16 j + p) mod 3 at byte p (`pick`,
// 0x80 where the second plane of a blend is taken). Each mask is written for
// both halves, so that it is one 256-bit load.
struct Interleave3 {
    alignas(32) int8_t shuffle[3][32];
    alignas(32) int8_t pickSecond[3][32];  // chunk j: plane 1 over plane 0
    alignas(32) int8_t pickThird[3][32];   // chunk j: plane 2 over the rest
};

// `samples` bytes a sample (1 or 2), pixels of a half in the order `order`
// gives them (order[n]: the position of pixel n's sample in its plane).
constexpr Interleave3 BuildInterleave3(int sampleBytes, const int (&order)[16]) {
    Interleave3 m{};
    for (int j = 0; j < 3; ++j) {
        for (int p = 0; p < 32; ++p) {
            const int at = p % 16;
            const int sample = (16 * j + at) / sampleBytes, byte = (16 * j + at) % sampleBytes;
            const int plane = sample % 3, pixel = sample / 3;
            m.pickSecond[j][p] = plane == 1 ? int8_t(-128) : int8_t(0);
            m.pickThird[j][p] = plane == 2 ? int8_t(-128) : int8_t(0);
            m.shuffle[plane][p] = static_cast<int8_t>(order[pixel] * sampleBytes + byte);
        }
    }
    return m;
}

// Bytes: packus(set 0, set 1) holds pixels 0, 2, .. 14 then 1, 3, .. 15 of each half.
constexpr int kPackedOrder[16] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
// Words: the unpacked sets hold the half's pixels in order.
constexpr int kWordOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Interleave3 kBytes3 = BuildInterleave3(1, kPackedOrder);
constexpr Interleave3 kWords3 = BuildInterleave3(2, kWordOrder);

VANDREL_INLINE __m256i Mask(const int8_t (&m)[32]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
}

// Chunks j = 0, 1, 2 of both halves of three planes.
VANDREL_INLINE void InterleaveHalves(const Interleave3& m, const __m256i (&planes)[3],
                                     __m256i (&chunks)[3]) {
    const __m256i a = _mm256_shuffle_epi8(planes[0], Mask(m.shuffle[0]));
    const __m256i b = _mm256_shuffle_epi8(planes[1], Mask(m.shuffle[1]));
    const __m256i c = _mm256_shuffle_epi8(planes[2], Mask(m.shuffle[2]));
    // Written out: at -O2 the loop stays a loop.
    chunks[0] = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, Mask(m.pickSecond[0])), c,
                                   Mask(m.pickThird[0]));
    chunks[1] = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, Mask(m.pickSecond[1])), c,
                                   Mask(m.pickThird[1]));
    chunks[2] = _mm256_blendv_epi8(_mm256_blendv_epi8(a, b, Mask(m.pickSecond[2])), c,
                                   Mask(m.pickThird[2]));
}

VANDREL_INLINE void StoreVector(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Four channels: the fourth is not ours to write. Values below 0 are 0.
template <typename T>
VANDREL_INLINE void StoreFourChannels(T* px, const Vec (&channel)[3][2]) {
    alignas(32) int16_t values[3][2][16];
    for (int ch = 0; ch < 3; ++ch)
        for (int set = 0; set < 2; ++set)
            _mm256_store_si256(reinterpret_cast<__m256i*>(values[ch][set]),
                               _mm256_max_epi16(channel[ch][set].v, _mm256_setzero_si256()));
    for (int i = 0; i < 32; ++i, px += 4) {
        px[0] = static_cast<T>(values[0][i & 1][i >> 1]);
        px[1] = static_cast<T>(values[1][i & 1][i >> 1]);
        px[2] = static_cast<T>(values[2][i & 1][i >> 1]);
    }
}

// 32 pixels from channel values by lane set (set 0: the even columns),
// every value within the sample's range.
VANDREL_INLINE void StorePixels(uint8_t* px, int channels, const Vec (&channel)[3][2]) {
    if (channels != 3) return StoreFourChannels(px, channel);
    const __m256i planes[3] = {_mm256_packus_epi16(channel[0][0].v, channel[0][1].v),
                               _mm256_packus_epi16(channel[1][0].v, channel[1][1].v),
                               _mm256_packus_epi16(channel[2][0].v, channel[2][1].v)};
    __m256i chunks[3];
    InterleaveHalves(kBytes3, planes, chunks);
    StoreVector(px, _mm256_permute2x128_si256(chunks[0], chunks[1], 0x20));
    StoreVector(px + 32, _mm256_permute2x128_si256(chunks[2], chunks[0], 0x30));
    StoreVector(px + 64, _mm256_permute2x128_si256(chunks[1], chunks[2], 0x31));
}
VANDREL_INLINE void StorePixels(uint16_t* px, int channels, const Vec (&channel)[3][2]) {
    if (channels != 3) return StoreFourChannels(px, channel);
    // Pixels 0 .. 7 and 16 .. 23 (low), 8 .. 15 and 24 .. 31 (high).
    __m256i low[3], high[3];
    for (int ch = 0; ch < 3; ++ch) {
        low[ch] = _mm256_unpacklo_epi16(channel[ch][0].v, channel[ch][1].v);
        high[ch] = _mm256_unpackhi_epi16(channel[ch][0].v, channel[ch][1].v);
    }
    __m256i a[3], b[3];
    InterleaveHalves(kWords3, low, a);
    InterleaveHalves(kWords3, high, b);
    StoreVector(px, _mm256_permute2x128_si256(a[0], a[1], 0x20));
    StoreVector(px + 16, _mm256_permute2x128_si256(a[2], b[0], 0x20));
    StoreVector(px + 32, _mm256_permute2x128_si256(b[1], b[2], 0x20));
    StoreVector(px + 48, _mm256_permute2x128_si256(a[0], a[1], 0x31));
    StoreVector(px + 64, _mm256_permute2x128_si256(a[2], b[0], 0x31));
    StoreVector(px + 80, _mm256_permute2x128_si256(b[1], b[2], 0x31));
}

#undef VANDREL_INLINE

}  // namespace
}  // namespace edge_lanes16_avx2
}  // namespace vandrel
