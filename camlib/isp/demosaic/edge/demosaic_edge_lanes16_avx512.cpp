// The edge-directed demosaic of byte samples and of 16-bit samples of up to 12
// bits with 512-bit vectors of thirty-two 16-bit lanes (AVX-512 F, BW and
// VBMI): the lane set of edge_rows16.h, twice as wide as the AVX2 one, with
// byte and word permutes for the splits and the interleaved stores. The
// quotient of InterpolateEdge is exact in single precision as in the AVX2
// form (demosaic_edge_lanes16_avx2.cpp).
#include "isp/avx512_intrinsics.h"

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_rows16.h"

namespace vandrel {
namespace avx512_lanes {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

struct Lanes16 {
    __m512i v;
};

VANDREL_INLINE Lanes16 operator+(Lanes16 a, Lanes16 b) {
    return {_mm512_add_epi16(a.v, b.v)};
}
VANDREL_INLINE Lanes16 operator-(Lanes16 a, Lanes16 b) {
    return {_mm512_sub_epi16(a.v, b.v)};
}
VANDREL_INLINE Lanes16 operator>>(Lanes16 a, int s) {
    return {_mm512_srai_epi16(a.v, static_cast<unsigned>(s))};
}
VANDREL_INLINE Lanes16 Abs(Lanes16 a) {
    return {_mm512_abs_epi16(a.v)};
}
VANDREL_INLINE Lanes16 AbsDiff(Lanes16 a, Lanes16 b) {
    return {_mm512_abs_epi16(_mm512_sub_epi16(a.v, b.v))};
}
VANDREL_INLINE Lanes16 Twice(Lanes16 a) {
    return {_mm512_add_epi16(a.v, a.v)};
}
VANDREL_INLINE __mmask32 Less(Lanes16 a, Lanes16 b) {
    return _mm512_cmplt_epi16_mask(a.v, b.v);
}
VANDREL_INLINE Lanes16 Select(__mmask32 m, Lanes16 a, Lanes16 b) {
    return {_mm512_mask_blend_epi16(m, b.v, a.v)};
}
VANDREL_INLINE Lanes16 Min(Lanes16 a, Lanes16 b) {
    return {_mm512_min_epi16(a.v, b.v)};
}
VANDREL_INLINE Lanes16 Limit(Lanes16 v, Lanes16 max) {
    return {_mm512_min_epi16(_mm512_max_epi16(v.v, _mm512_setzero_si512()), max.v)};
}

// (n1 * n2) / d truncated, lane by lane, as the AVX2 form does it.
VANDREL_INLINE __m512i ProductQuotient(__m512i n1, __m512i n2, __m512i d) {
    const __m512i low = _mm512_mullo_epi16(n1, n2), high = _mm512_mulhi_epi16(n1, n2);
    const __m512i dHigh = _mm512_srai_epi16(d, 15);
    auto divide = [](__m512i product, __m512i divisor) {
        return _mm512_cvttps_epi32(
            _mm512_div_ps(_mm512_cvtepi32_ps(product), _mm512_cvtepi32_ps(divisor)));
    };
    const __m512i first = divide(_mm512_unpacklo_epi16(low, high), _mm512_unpacklo_epi16(d, dHigh));
    const __m512i second =
        divide(_mm512_unpackhi_epi16(low, high), _mm512_unpackhi_epi16(d, dHigh));
    return _mm512_packs_epi32(first, second);
}

// As the AVX2 form, from the green and colour steps: strictly between when
// both green steps are of one sign and non-zero; the curvature's quarter
// truncates toward zero.
VANDREL_INLINE Lanes16 Interpolate(Lanes16 rise, Lanes16 next, Lanes16 c0, Lanes16 step, bool) {
    const __m512i zero = _mm512_setzero_si512();
    const __mmask32 between = _mm512_cmpgt_epi16_mask(_mm512_min_epi16(rise.v, next.v), zero) |
                              _mm512_cmplt_epi16_mask(_mm512_max_epi16(rise.v, next.v), zero);
    const __m512i curvature = _mm512_sub_epi16(rise.v, next.v);
    const __mmask32 negative = _mm512_cmplt_epi16_mask(curvature, zero);
    const __m512i quarter = _mm512_srai_epi16(
        _mm512_mask_add_epi16(curvature, negative, curvature, _mm512_set1_epi16(3)), 2);
    const __m512i outside = _mm512_add_epi16(quarter, _mm512_srai_epi16(step.v, 1));
    const __m512i quotient = ProductQuotient(step.v, rise.v, _mm512_add_epi16(rise.v, next.v));
    return {_mm512_add_epi16(c0.v, _mm512_mask_blend_epi16(between, outside, quotient))};
}

}  // namespace
}  // namespace avx512_lanes

namespace {

using Vec = avx512_lanes::Lanes16;

// ---- permute indexes

// Byte samples: planes[ch][n] = pixel n's low byte from the two lane sets
// (set 0 holds the even pixels); chunks[k][i] = byte 64 k + i of 3-byte
// pixels, channel 0 or 1 from the first pair of planes (index < 64: channel
// 0), channel 2 through `third`; fours[k] the same for 4-byte pixels.
struct ByteIndexes {
    alignas(64) int8_t plane[64];
    alignas(64) int8_t chunk[3][64];
    alignas(64) int8_t third[3][64];
    alignas(64) int8_t four[4][64];
    alignas(64) int8_t fourThird[4][64];
};

constexpr ByteIndexes BuildByteIndexes() {
    ByteIndexes x{};
    for (int n = 0; n < 64; ++n) x.plane[n] = static_cast<int8_t>(n % 2 == 0 ? n : 64 + n - 1);
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 64; ++i) {
            const int b = 64 * k + i, pixel = b / 3, ch = b % 3;
            x.chunk[k][i] = static_cast<int8_t>(ch == 1 ? 64 + pixel : pixel);
            x.third[k][i] = static_cast<int8_t>(pixel);
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 64; ++i) {
            const int b = 64 * k + i, pixel = b / 4, ch = b % 4;
            x.four[k][i] = static_cast<int8_t>(ch == 1 ? 64 + pixel : pixel);
            x.fourThird[k][i] = static_cast<int8_t>(pixel);
        }
    }
    return x;
}

// Words: planes of 32 pixels in order (low: pixels 0 .. 31 of the 64, high:
// 32 .. 63); chunk[k] words 32 k + i of 3-word pixels within a half of the
// pixels (the pattern repeats every three chunks); four[k] the same for
// 4-word pixels (every four chunks).
struct WordIndexes {
    alignas(64) int16_t planeLow[32];
    alignas(64) int16_t planeHigh[32];
    alignas(64) int16_t chunk[3][32];
    alignas(64) int16_t third[3][32];
    alignas(64) int16_t four[4][32];
    alignas(64) int16_t fourThird[4][32];
};

constexpr WordIndexes BuildWordIndexes() {
    WordIndexes x{};
    for (int n = 0; n < 32; ++n) {
        x.planeLow[n] = static_cast<int16_t>(n % 2 == 0 ? n / 2 : 32 + n / 2);
        x.planeHigh[n] = static_cast<int16_t>(n % 2 == 0 ? 16 + n / 2 : 48 + n / 2);
    }
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 32; ++i) {
            const int w = 32 * k + i, pixel = w / 3, ch = w % 3;
            x.chunk[k][i] = static_cast<int16_t>(ch == 1 ? 32 + pixel : pixel);
            x.third[k][i] = static_cast<int16_t>(pixel);
        }
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 32; ++i) {
            const int w = 32 * k + i, pixel = w / 4, ch = w % 4;
            x.four[k][i] = static_cast<int16_t>(ch == 1 ? 32 + pixel : pixel);
            x.fourThird[k][i] = static_cast<int16_t>(pixel);
        }
    }
    return x;
}

// Lanes of channel 2 (of 3 or 4 a pixel) and of the first three of 4.
constexpr uint64_t ThirdMask(int k, int per, int unit) {
    uint64_t m = 0;
    for (int i = 0; i < 64 / unit; ++i)
        if (((64 / unit) * k + i) % per == 2) m |= uint64_t{1} << i;
    return m;
}

inline constexpr ByteIndexes kBytes = BuildByteIndexes();
inline constexpr WordIndexes kWords = BuildWordIndexes();

VANDREL_INLINE __m512i Index(const void* table) {
    return _mm512_load_si512(table);
}

// ---- the lane set

struct Avx512Lanes16 {
    using V = Vec;
    static constexpr int kLanes = 32;

    static VANDREL_INLINE V Load(const int16_t* p) { return {_mm512_loadu_si512(p)}; }
    static VANDREL_INLINE void Store(int16_t* p, V v) { _mm512_storeu_si512(p, v.v); }
    static VANDREL_INLINE V Splat(int v) { return {_mm512_set1_epi16(static_cast<int16_t>(v))}; }
    static VANDREL_INLINE V Clamp(V v, V max) { return avx512_lanes::Limit(v, max); }

    // Samples p[0 .. 63] by column parity.
    static VANDREL_INLINE void Split(const uint8_t* p, int16_t* even, int16_t* odd) {
        const __m512i v = _mm512_loadu_si512(p);
        _mm512_storeu_si512(even, _mm512_and_si512(v, _mm512_set1_epi16(0xFF)));
        _mm512_storeu_si512(odd, _mm512_srli_epi16(v, 8));
    }
    static VANDREL_INLINE void Split(const uint16_t* p, int16_t* even, int16_t* odd) {
        const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 32);
        alignas(64) static constexpr int16_t kEven[32] = {
            0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
            32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
        const __m512i evenIndex = Index(kEven);
        const __m512i oddIndex = _mm512_add_epi16(evenIndex, _mm512_set1_epi16(1));
        _mm512_storeu_si512(even, _mm512_permutex2var_epi16(a, evenIndex, b));
        _mm512_storeu_si512(odd, _mm512_permutex2var_epi16(a, oddIndex, b));
    }

    // 64 pixels from channel values by lane set (set 0: the even columns),
    // every value within the sample's range; of four channels the fourth is
    // not written.
    static VANDREL_INLINE void StorePixels(uint8_t* px, int channels, const V (&channel)[3][2]) {
        __m512i planes[3];
        for (int ch = 0; ch < 3; ++ch) {
            planes[ch] =
                _mm512_permutex2var_epi8(channel[ch][0].v, Index(kBytes.plane), channel[ch][1].v);
        }
        if (channels == 3) {
            for (int k = 0; k < 3; ++k) {
                const __m512i pair =
                    _mm512_permutex2var_epi8(planes[0], Index(kBytes.chunk[k]), planes[1]);
                _mm512_storeu_si512(
                    px + 64 * k, _mm512_mask_permutexvar_epi8(pair, ThirdMask(k, 3, 1),
                                                              Index(kBytes.third[k]), planes[2]));
            }
            return;
        }
        for (int k = 0; k < 4; ++k) {
            const __m512i pair =
                _mm512_permutex2var_epi8(planes[0], Index(kBytes.four[k]), planes[1]);
            const __m512i pixels = _mm512_mask_permutexvar_epi8(
                pair, ThirdMask(k, 4, 1), Index(kBytes.fourThird[k]), planes[2]);
            _mm512_mask_storeu_epi8(px + 64 * k, 0x7777777777777777ull, pixels);
        }
    }
    static VANDREL_INLINE void StorePixels(uint16_t* px, int channels, const V (&channel)[3][2]) {
        __m512i low[3], high[3];
        for (int ch = 0; ch < 3; ++ch) {
            low[ch] = _mm512_permutex2var_epi16(channel[ch][0].v, Index(kWords.planeLow),
                                                channel[ch][1].v);
            high[ch] = _mm512_permutex2var_epi16(channel[ch][0].v, Index(kWords.planeHigh),
                                                 channel[ch][1].v);
        }
        const int per = channels == 3 ? 3 : 4;
        for (int half = 0; half < 2; ++half) {
            const __m512i(&planes)[3] = half == 0 ? low : high;
            uint16_t* to = px + 32 * per * half;
            for (int k = 0; k < per; ++k) {
                const __m512i pair = _mm512_permutex2var_epi16(
                    planes[0], Index(per == 3 ? kWords.chunk[k] : kWords.four[k]), planes[1]);
                const __m512i pixels = _mm512_mask_permutexvar_epi16(
                    pair, static_cast<__mmask32>(ThirdMask(k, per, 2)),
                    Index(per == 3 ? kWords.third[k] : kWords.fourThird[k]), planes[2]);
                if (per == 3) {
                    _mm512_storeu_si512(to + 32 * k, pixels);
                } else {
                    _mm512_mask_storeu_epi16(to + 32 * k, 0x77777777u, pixels);
                }
            }
        }
    }
};

#undef VANDREL_INLINE

}  // namespace

__attribute__((flatten)) void DemosaicEdgeInteriorByteAvx512(const EdgeFrame& frame) {
    edge_rows16::WalkStrips<uint8_t, Avx512Lanes16>(frame);
}

__attribute__((flatten)) void DemosaicEdgeInteriorUshort12Avx512(const EdgeFrame& frame) {
    edge_rows16::WalkStrips<uint16_t, Avx512Lanes16>(frame);
}

}  // namespace vandrel
