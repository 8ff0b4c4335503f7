// The homogeneity measure with 256-bit vectors: eight pixels of a row at a
// time in 32-bit lanes, for 3-sample pixels of bytes or of at most 15 bits, whose squared
// chroma distances (at most 2 (2^15 - 1)^2 < 2^31) fit the lanes. The square
// root goes through double precision as in the plain form, so the limits are
// the same. The row loop is the 512-bit form's (homogeneity_measure_row.h).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_maps.h"
#include "isp/demosaic/homogeneity/homogeneity_measure_row.h"
#include "isp/demosaic/homogeneity/homogeneity_shuffles.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

// Byte shuffles that gather channel k of eight byte pixels (24 bytes, loaded
// as bytes 0 .. 15 and 8 .. 23) into the low eight byte lanes: bytes[k][load],
// -1 where the load gives no byte.
struct ByteMasks {
    alignas(16) int8_t bytes[3][2][16];
};

constexpr ByteMasks BuildByteMasks() {
    ByteMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 16; ++j) {
            const int byte = 3 * j + k;  // of the 24, for the lanes j < 8
            m.bytes[k][0][j] = j < 8 && byte < 16 ? static_cast<int8_t>(byte) : int8_t{-1};
            m.bytes[k][1][j] = j < 8 && byte >= 16 ? static_cast<int8_t>(byte - 8) : int8_t{-1};
        }
    }
    return m;
}

constexpr ByteMasks kByteMasks = BuildByteMasks();

struct Lanes256 {
    using V = __m256i;
    using Mask = __m256i;  // -1 in the lanes it holds
    struct Pixels {
        V luma, blue, red;
    };
    struct Distances {
        V luma, chroma2;
    };
    static constexpr int kLanes = 8;

    // Eight pixels from p as 32-bit lanes.
    static VANDREL_INLINE Pixels Load(const uint16_t* p) {
        __m128i chunks[3];
        homogeneity_shuffles::LoadPixels(p, chunks);
        auto channel = [&](int k) {
            return _mm256_cvtepu16_epi32(homogeneity_shuffles::GatherPlane(chunks, k));
        };
        return {channel(0), channel(1), channel(2)};
    }
    static VANDREL_INLINE Pixels Load(const uint8_t* p) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        auto channel = [&](int k) {
            auto part = [&](__m128i chunk, int load) {
                return homogeneity_shuffles::Shuffle(chunk, kByteMasks.bytes[k][load]);
            };
            return _mm256_cvtepu8_epi32(_mm_or_si128(part(first, 0), part(second, 1)));
        };
        return {channel(0), channel(1), channel(2)};
    }

    static VANDREL_INLINE V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    static VANDREL_INLINE V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static VANDREL_INLINE V Abs(V a) { return _mm256_abs_epi32(a); }
    static VANDREL_INLINE V MulLo(V a, V b) { return _mm256_mullo_epi32(a, b); }
    static VANDREL_INLINE V Min(V a, V b) { return _mm256_min_epi32(a, b); }
    static VANDREL_INLINE V Max(V a, V b) { return _mm256_max_epi32(a, b); }
    static VANDREL_INLINE V Splat(int v) { return _mm256_set1_epi32(v); }
    static VANDREL_INLINE Mask Greater(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static VANDREL_INLINE Mask Either(Mask a, Mask b) { return _mm256_or_si256(a, b); }

    // floor(sqrt(v)) squared, through double precision as the plain form takes it.
    static VANDREL_INLINE V RootSquared(V v) {
        auto root = [](__m128i half) {
            return _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(half)));
        };
        const __m256i r =
            _mm256_set_m128i(root(_mm256_extracti128_si256(v, 1)), root(_mm256_castsi256_si128(v)));
        return _mm256_mullo_epi32(r, r);
    }
    static VANDREL_INLINE V CountDown(V counts, Mask m) { return _mm256_add_epi32(counts, m); }
    static VANDREL_INLINE void StoreCounts(uint8_t* out, V counts) {
        const __m128i words =
            _mm_packs_epi32(_mm256_castsi256_si128(counts), _mm256_extracti128_si256(counts, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
    }
};

}  // namespace

int MeasureHomogeneityRowUshortAvx2(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV, int xBegin) {
    return homogeneity_measure::MeasureRow<Lanes256>(rowH, rowV, pitch, width, outH, outV, xBegin);
}

int MeasureHomogeneityRowByteAvx2(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                  int width, uint8_t* outH, uint8_t* outV, int xBegin) {
    return homogeneity_measure::MeasureRow<Lanes256>(rowH, rowV, pitch, width, outH, outV, xBegin);
}

}  // namespace vandrel
