// The edge-directed demosaic of 16-bit samples of more than 12 bits with
// 256-bit vectors: eight pixels of each site kind of a row at a time, in
// 32-bit lanes, over vertical strips of the frame (bytes and samples of up to
// 12 bits have their own forms in 16-bit lanes, edge_rows16.h).
// The greens of three rows of a strip live in a small ring on the stack, split
// by column parity, so that the colour passes read them as whole vectors.
// Each formula is written once (edge_terms.h) for single values and for vectors; the
// quotients of InterpolateEdge go through double precision, exact here (see
// Interpolate).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_strips.h"
#include "isp/demosaic/edge/edge_terms.h"

namespace vandrel {
namespace {

using namespace edge_terms;

#define VANDREL_INLINE inline __attribute__((always_inline))

constexpr int kStrip = 512;                    // interior columns per strip
constexpr int kRingEntries = kStrip / 2 + 16;  // per row and parity, with room for overrun

// ---- vectors of eight 32-bit lanes

using Vec = avx2_lanes::Lanes32;
using avx2_lanes::LoadPair;

// (n1 * n2) / d truncated, for 4 lanes in double precision. The factors are
// below 2^17 in magnitude, so the product is exact; when the quotient is no
// whole number its rounding error, under |q| 2^-53, stays far below the 1/|d|
// that separates it from one.
VANDREL_INLINE __m128i ProductQuotient(__m128i n1, __m128i n2, __m128i d) {
    const __m256d product = _mm256_mul_pd(_mm256_cvtepi32_pd(n1), _mm256_cvtepi32_pd(n2));
    return _mm256_cvttpd_epi32(_mm256_div_pd(product, _mm256_cvtepi32_pd(d)));
}

// (n1 * n2) / d truncated for 8 lanes in single precision, for data of at most
// 12 bits: |n1 n2| <= 4095^2 < 2^24 converts exactly, and |q| 2^-24 |d| < 1
// keeps the rounding error below the 1/|d| to the next whole number.
VANDREL_INLINE __m256i ProductQuotientSingle(__m256i n1, __m256i n2, __m256i d) {
    const __m256 product = _mm256_mul_ps(_mm256_cvtepi32_ps(n1), _mm256_cvtepi32_ps(n2));
    return _mm256_cvttps_epi32(_mm256_div_ps(product, _mm256_cvtepi32_ps(d)));
}

}  // namespace

// The edge terms (edge_terms.h) find the interpolation of these lanes beside
// their arithmetic.
namespace avx2_lanes {
namespace {

// InterpolateEdge from the green steps rise = g1 - g0 and next = g2 - g1, the
// first colour c0 and the colour step c2 - c0: g1 lies strictly between when
// both steps are non-zero and of one sign.
VANDREL_INLINE Vec Interpolate(Vec rise, Vec next, Vec c0, Vec step, bool single) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i between =
        _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_min_epi32(rise.v, next.v), zero),
                        _mm256_cmpgt_epi32(zero, _mm256_max_epi32(rise.v, next.v)));
    const Vec outside = Quarter(rise - next) + (step >> 1);
    // Lanes not strictly between may divide by zero; their quotients are not used.
    const __m256i span = _mm256_add_epi32(rise.v, next.v);
    __m256i quotient;
    if (single) {
        quotient = ProductQuotientSingle(step.v, rise.v, span);
    } else {
        const __m128i low =
            ProductQuotient(_mm256_castsi256_si128(step.v), _mm256_castsi256_si128(rise.v),
                            _mm256_castsi256_si128(span));
        const __m128i high =
            ProductQuotient(_mm256_extracti128_si256(step.v, 1),
                            _mm256_extracti128_si256(rise.v, 1), _mm256_extracti128_si256(span, 1));
        quotient = _mm256_set_m128i(high, low);
    }
    return c0 + Vec{_mm256_blendv_epi8(outside.v, quotient, between)};
}

}  // namespace
}  // namespace avx2_lanes

namespace {

// ---- output

// Masks that interleave three planes of eight 16-bit samples into 48 bytes of
// 6-byte pixels: masks[chunk][plane], -1 where the plane gives no byte.
struct Masks16 {
    alignas(16) int8_t masks[3][3][16];
};

constexpr Masks16 BuildMasks16() {
    Masks16 m{};
    for (int chunk = 0; chunk < 3; ++chunk) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int j = 0; j < 16; ++j) {
                const int n = chunk * 16 + j;
                const int pixel = n / 6, channel = (n % 6) / 2, byte = n % 2;
                m.masks[chunk][plane][j] =
                    channel == plane ? static_cast<int8_t>(pixel * 2 + byte) : int8_t{-1};
            }
        }
    }
    return m;
}

constexpr Masks16 kMasks16 = BuildMasks16();

VANDREL_INLINE void StoreInterleaved16(uint16_t* out, __m128i p0, __m128i p1, __m128i p2) {
    auto mask = [](int chunk, int plane) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks16.masks[chunk][plane]));
    };
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, mask(chunk, 0)),
                                                        _mm_shuffle_epi8(p1, mask(chunk, 1))),
                                           _mm_shuffle_epi8(p2, mask(chunk, 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + chunk, bytes);
    }
}

VANDREL_INLINE void StorePixels3(uint16_t* out, const __m256i (&v)[3][2]) {
    __m256i words[3];
    for (int ch = 0; ch < 3; ++ch) {
        words[ch] = _mm256_permute4x64_epi64(_mm256_packus_epi32(v[ch][0], v[ch][1]), 0xD8);
    }
    StoreInterleaved16(out, _mm256_castsi256_si128(words[0]), _mm256_castsi256_si128(words[1]),
                       _mm256_castsi256_si128(words[2]));
    StoreInterleaved16(out + 24, _mm256_extracti128_si256(words[0], 1),
                       _mm256_extracti128_si256(words[1], 1),
                       _mm256_extracti128_si256(words[2], 1));
}

// ---- the frame

template <typename T>
using Frame = edge_strips::Frame<T>;
using GreenRing = edge_strips::GreenRing<int32_t, kRingEntries>;
using OneGreen = edge_strips::OneGreen<GreenRing>;
template <typename T>
using OneRaw = edge_strips::OneRaw<T>;
using edge_strips::GreenOf;

// Raw neighbourhood of one of the two sets of eight pixels at x0: x0, x0 + 2, ..
// (set 0) or x0 + 1, x0 + 3, .. (set 1). Samples are loaded where they are read;
// the compiler keeps each once.
template <typename T>
struct VecRaw {
    const T* centre;  // (x0, y)
    ptrdiff_t width;
    int set;
    VANDREL_INLINE Vec operator()(int dx, int dy) const {
        Vec even, odd;
        LoadPair(centre + dy * width + dx, even, odd);
        return set == 0 ? even : odd;
    }
};

// Greens around set `set` of the eight pixels at x0, from the ring.
struct VecGreen {
    const GreenRing& ring;
    int x0, y, set;
    VANDREL_INLINE Vec operator()(int dx, int dy) const {
        const int offset = x0 - ring.base + set + dx;  // x0 - base is even
        const int32_t* p = ring.Entries(y + dy, offset & 1) + (offset >> 1);
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
};

// Greens of columns base .. xEnd of image row y.
template <typename T>
void GreenRow(const Frame<T>& f, GreenRing& ring, int y, int xEnd) {
    const bool interiorRow = y >= 2 && y <= f.height - 3;
    const Vec max{_mm256_set1_epi32(f.max)};
    int x = ring.base;
    while (x <= xEnd) {
        if (interiorRow && x >= 2 && x + 15 <= f.width - 3 && x + 15 <= xEnd) {
            const T* centre = f.raw + static_cast<ptrdiff_t>(y) * f.width + x;
            for (int set = 0; set < 2; ++set) {
                const VecRaw<T> r{centre, f.width, set};
                const Vec g = f.Site(x + set, y) == 1 ? r(0, 0) : GreenEstimate(r, max);
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(ring.Entries(y, set) + ((x - ring.base) >> 1)), g.v);
            }
            x += 16;
        } else {
            // The colours read columns 1 .. width - 2 only.
            if (x >= 1 && x <= f.width - 2) ring.Set(x, y, GreenOf(f, x, y));
            ++x;
        }
    }
}

// Passes 2 and 3, and the green, on columns xBegin .. xEnd - 1 of interior row y.
template <typename T>
void ColourRow(const Frame<T>& f, const GreenRing& ring, int y, int xBegin, int xEnd) {
    // Products of up to 12-bit values fit single precision exactly.
    const bool single = f.max <= 4095;
    const int c = f.channels;
    const int firstGreen = f.Site(2, y) == 1 ? 2 : 3;
    const int rowColour = f.Site(firstGreen + 1, y);
    const int otherColour = 2 - rowColour;
    const Vec max{_mm256_set1_epi32(f.max)};
    auto write = [&](int x, int own, int green, int first, int second) {
        T* px = f.Pixel(x, y);
        px[1] = static_cast<T>(green);
        if (((x - firstGreen) & 1) == 0) {
            px[rowColour] = static_cast<T>(first);
            px[otherColour] = static_cast<T>(second);
        } else {
            px[rowColour] = static_cast<T>(own);
            px[otherColour] = static_cast<T>(first);
        }
    };
    int x = xBegin;
    while (x < xEnd) {
        if (x + 15 < xEnd) {
            const T* centre = f.raw + static_cast<ptrdiff_t>(y) * f.width + x;
            // Channel values of each set, then in pixel order x .. x + 15.
            Vec channel[2][3];
            for (int set = 0; set < 2; ++set) {
                const VecRaw<T> r{centre, f.width, set};
                const VecGreen g{ring, x, y, set};
                if (((x + set - firstGreen) & 1) == 0) {
                    Vec a, b;
                    GreenSiteColours(r, g, single, a, b);
                    channel[set][1] = r(0, 0);
                    channel[set][rowColour] = Limit(a, max);
                    channel[set][otherColour] = Limit(b, max);
                } else {
                    channel[set][rowColour] = r(0, 0);
                    channel[set][1] = g(0, 0);
                    channel[set][otherColour] = Limit(ColourSiteOther(r, g, single), max);
                }
            }
            __m256i ordered[3][2];
            for (int ch = 0; ch < 3; ++ch) {
                const __m256i lo = _mm256_unpacklo_epi32(channel[0][ch].v, channel[1][ch].v);
                const __m256i hi = _mm256_unpackhi_epi32(channel[0][ch].v, channel[1][ch].v);
                ordered[ch][0] = _mm256_permute2x128_si256(lo, hi, 0x20);
                ordered[ch][1] = _mm256_permute2x128_si256(lo, hi, 0x31);
            }
            T* px = f.Pixel(x, y);
            if (c == 3) {
                StorePixels3(px, ordered);
            } else {
                // Four channels: the fourth is not ours to write.
                alignas(32) int32_t values[3][16];
                for (int ch = 0; ch < 3; ++ch) {
                    _mm256_store_si256(reinterpret_cast<__m256i*>(values[ch]), ordered[ch][0]);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(values[ch] + 8), ordered[ch][1]);
                }
                for (int i = 0; i < 16; ++i, px += c) {
                    px[0] = static_cast<T>(values[0][i]);
                    px[1] = static_cast<T>(values[1][i]);
                    px[2] = static_cast<T>(values[2][i]);
                }
            }
            x += 16;
        } else {
            const OneRaw<T> r{f, x, y};
            const OneGreen g{ring, x, y};
            int a, b = 0;
            if (((x - firstGreen) & 1) == 0) {
                GreenSiteColours(r, g, single, a, b);
                a = Limit(a, f.max);
                b = Limit(b, f.max);
            } else {
                a = Limit(ColourSiteOther(r, g, single), f.max);
            }
            write(x, r(0, 0), g(0, 0), a, b);
            ++x;
        }
    }
}

}  // namespace

void DemosaicEdgeInteriorUshortAvx2(const EdgeFrame& frame) {
    edge_strips::WalkStrips<uint16_t, GreenRing>(
        frame, kStrip, [](auto&&... a) { GreenRow<uint16_t>(a...); },
        [](auto&&... a) { ColourRow<uint16_t>(a...); });
}

}  // namespace vandrel
