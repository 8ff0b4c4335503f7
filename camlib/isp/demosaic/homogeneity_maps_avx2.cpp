// The homogeneity measure with 256-bit vectors: eight pixels of a row at a
// time in 32-bit lanes, for 3-sample pixels of bytes or of at most 15 bits, whose squared
// chroma distances (at most 2 (2^15 - 1)^2 < 2^31) fit the lanes. The square
// root goes through double precision as in the plain form, so the limits are
// the same.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity_maps.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

// Byte shuffles that gather channel k of eight 3-sample pixels (48 bytes in
// three 16-byte chunks) into eight 16-bit lanes: masks[k][chunk], -1 where the
// chunk gives no byte.
struct Masks {
    alignas(16) int8_t masks[3][3][16];
    // Bytes: channel k of eight pixels (24 bytes, loaded as bytes 0 .. 15 and
    // 8 .. 23) into the low eight byte lanes: bytes[k][load].
    alignas(16) int8_t bytes[3][2][16];
};

constexpr Masks BuildMasks() {
    Masks m{};
    for (int k = 0; k < 3; ++k) {
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int j = 0; j < 16; ++j) {
                const int byte = 6 * (j / 2) + 2 * k + (j & 1);  // of the 48
                m.masks[k][chunk][j] =
                    byte / 16 == chunk ? static_cast<int8_t>(byte % 16) : int8_t{-1};
            }
        }
        for (int j = 0; j < 16; ++j) {
            const int byte = 3 * j + k;  // of the 24, for the lanes j < 8
            m.bytes[k][0][j] = j < 8 && byte < 16 ? static_cast<int8_t>(byte) : int8_t{-1};
            m.bytes[k][1][j] = j < 8 && byte >= 16 ? static_cast<int8_t>(byte - 8) : int8_t{-1};
        }
    }
    return m;
}

constexpr Masks kMasks = BuildMasks();

struct Pixels {
    __m256i luma, blue, red;
};

// Eight pixels from p as 32-bit lanes.
VANDREL_INLINE Pixels Load(const uint16_t* p) {
    const __m128i chunks[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
    auto channel = [&](int k) {
        auto part = [&](int chunk) {
            return _mm_shuffle_epi8(
                chunks[chunk],
                _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.masks[k][chunk])));
        };
        return _mm256_cvtepu16_epi32(_mm_or_si128(_mm_or_si128(part(0), part(1)), part(2)));
    };
    return {channel(0), channel(1), channel(2)};
}
VANDREL_INLINE Pixels Load(const uint8_t* p) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    auto channel = [&](int k) {
        auto part = [&](__m128i chunk, int load) {
            return _mm_shuffle_epi8(
                chunk, _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[k][load])));
        };
        return _mm256_cvtepu8_epi32(_mm_or_si128(part(first, 0), part(second, 1)));
    };
    return {channel(0), channel(1), channel(2)};
}

struct Distances {
    __m256i luma, chroma2;
};

VANDREL_INLINE Distances Between(const Pixels& p, const Pixels& q) {
    const __m256i b = _mm256_sub_epi32(q.blue, p.blue);
    const __m256i r = _mm256_sub_epi32(q.red, p.red);
    return {_mm256_abs_epi32(_mm256_sub_epi32(q.luma, p.luma)),
            _mm256_add_epi32(_mm256_mullo_epi32(b, b), _mm256_mullo_epi32(r, r))};
}

// floor(sqrt(v)) squared, through double precision as the plain form takes it.
VANDREL_INLINE __m256i RootSquared(__m256i v) {
    auto root = [](__m128i half) {
        return _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(half)));
    };
    const __m256i r =
        _mm256_set_m128i(root(_mm256_extracti128_si256(v, 1)), root(_mm256_castsi256_si128(v)));
    return _mm256_mullo_epi32(r, r);
}

// -1 in the lanes where the neighbour lies outside either limit.
VANDREL_INLINE __m256i Outside(const Distances& d, __m256i luma, __m256i chroma2) {
    return _mm256_or_si256(_mm256_cmpgt_epi32(d.luma, luma),
                           _mm256_cmpgt_epi32(d.chroma2, chroma2));
}

VANDREL_INLINE void StoreCounts(uint8_t* out, __m256i counts) {
    const __m128i words =
        _mm_packs_epi32(_mm256_castsi256_si128(counts), _mm256_extracti128_si256(counts, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}

template <typename T>
int MeasureRow(const T* rowH, const T* rowV, ptrdiff_t pitch, int width, uint8_t* outH,
               uint8_t* outV, int x) {
    for (; x + 7 <= width - 3; x += 8) {
        const T* ph = rowH + 3 * x;
        const T* pv = rowV + 3 * x;
        const Pixels h = Load(ph), v = Load(pv);
        // Neighbours below, right, left, above.
        const Distances dh[4] = {Between(h, Load(ph + pitch)), Between(h, Load(ph + 3)),
                                 Between(h, Load(ph - 3)), Between(h, Load(ph - pitch))};
        const Distances dv[4] = {Between(v, Load(pv + pitch)), Between(v, Load(pv + 3)),
                                 Between(v, Load(pv - 3)), Between(v, Load(pv - pitch))};
        // Horizontal candidate: right (1) and left (2); vertical: below (0), above (3).
        const __m256i luma = _mm256_min_epi32(_mm256_max_epi32(dh[1].luma, dh[2].luma),
                                              _mm256_max_epi32(dv[0].luma, dv[3].luma));
        const __m256i chroma2 =
            RootSquared(_mm256_min_epi32(_mm256_max_epi32(dh[1].chroma2, dh[2].chroma2),
                                         _mm256_max_epi32(dv[0].chroma2, dv[3].chroma2)));
        __m256i countH = _mm256_set1_epi32(4), countV = countH;
        for (int k = 0; k < 4; ++k) {
            countH = _mm256_add_epi32(countH, Outside(dh[k], luma, chroma2));
            countV = _mm256_add_epi32(countV, Outside(dv[k], luma, chroma2));
        }
        StoreCounts(outH + x, countH);
        StoreCounts(outV + x, countV);
    }
    return x;
}

}  // namespace

int MeasureHomogeneityRowUshortAvx2(const uint16_t* rowH, const uint16_t* rowV, ptrdiff_t pitch,
                                    int width, uint8_t* outH, uint8_t* outV, int xBegin) {
    return MeasureRow(rowH, rowV, pitch, width, outH, outV, xBegin);
}

int MeasureHomogeneityRowByteAvx2(const uint8_t* rowH, const uint8_t* rowV, ptrdiff_t pitch,
                                  int width, uint8_t* outH, uint8_t* outV, int xBegin) {
    return MeasureRow(rowH, rowV, pitch, width, outH, outV, xBegin);
}

}  // namespace vandrel
