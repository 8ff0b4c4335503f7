// The homogeneity method's green and colour passes with 256-bit vectors, for
// 16-bit samples: eight pixels of a candidate row at a time in 32-bit lanes.
// Both site kinds' formulas run on every lane and the row's site pattern
// picks.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_shuffles.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using homogeneity_shuffles::GatherPlane;
using homogeneity_shuffles::LoadPixels;
using homogeneity_shuffles::StorePixels;

// Green (sample 1) of the eight pixels from p, in 32-bit lanes.
VANDREL_INLINE __m256i Greens(const uint16_t* p) {
    __m128i chunks[3];
    LoadPixels(p, chunks);
    return _mm256_cvtepu16_epi32(GatherPlane(chunks, 1));
}

VANDREL_INLINE __m256i Raw(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// v / 2 and v / 4 truncated toward zero.
VANDREL_INLINE __m256i Half(__m256i v) {
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_srli_epi32(v, 31)), 1);
}
VANDREL_INLINE __m256i Quarter(__m256i v) {
    const __m256i bias = _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32(3));
    return _mm256_srai_epi32(_mm256_add_epi32(v, bias), 2);
}

// Eight 32-bit lanes (0 .. 65535) to eight 16-bit samples.
VANDREL_INLINE __m128i Narrow(__m256i v) {
    return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

}  // namespace

namespace {

constexpr int kColourBlock = 64;  // pixels whose neighbours' greens are gathered at once

// The greens of the rows above, at and below a block of pixels, from the
// column left of its first pixel on: each green gathered once, not once for
// each of the pixels around it.
struct BlockGreens {
    alignas(32) int32_t row[3][kColourBlock + 8 + 8];
};

// Columns x0 - 1 .. x0 + n, no further: past them the row's neighbours may be
// another thread's to write.
void GatherGreens(const uint16_t* candidate, ptrdiff_t line, int x0, int n, BlockGreens& g) {
    for (int r = 0; r < 3; ++r) {
        const uint16_t* p = candidate + (r - 1) * line + 3 * static_cast<ptrdiff_t>(x0 - 1);
        int j = 0;
        for (; j + 8 <= n + 2; j += 8, p += 24)
            _mm256_store_si256(reinterpret_cast<__m256i*>(g.row[r] + j), Greens(p));
        for (; j < n + 2; ++j, p += 3) g.row[r][j] = p[1];
    }
}

VANDREL_INLINE __m256i At(const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

int ColourRowUshortAvx2(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
                        int rowColour, int max, int xBegin) {
    const ptrdiff_t line = 3 * width;
    const __m256i top = _mm256_set1_epi32(max), zero = _mm256_setzero_si256();
    auto limit = [&](__m256i v) { return _mm256_min_epi32(_mm256_max_epi32(v, zero), top); };
    // -1 in the lanes of green sites: the even lanes or the odd ones.
    const __m256i green = greenLanes == 0 ? _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0)
                                          : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
    // Whole steps of eight pixels over columns xBegin .. width - 3.
    const int columns = static_cast<int>(width) - 2 - xBegin;
    const int end = columns >= 8 ? xBegin + columns / 8 * 8 : xBegin;
    BlockGreens greens;
    for (int x0 = xBegin; x0 < end; x0 += kColourBlock) {
        const int n = std::min(kColourBlock, end - x0);
        GatherGreens(candidate, line, x0, n, greens);
        for (int j = 0; j < n; j += 8) {
            const int x = x0 + j;
            const uint16_t* r = raw + x;
            uint16_t* p = candidate + 3 * static_cast<ptrdiff_t>(x);
            const int32_t* above = greens.row[0] + j;
            const int32_t* mid = greens.row[1] + j;
            const int32_t* below = greens.row[2] + j;
            // Entry 1 of a row is the pixel's own column.
            auto difference = [&](ptrdiff_t rawOffset, const int32_t* g) {
                return _mm256_sub_epi32(Raw(r + rawOffset), At(g));
            };
            const __m256i g = At(mid + 1);
            const __m256i along = limit(_mm256_add_epi32(
                g, _mm256_add_epi32(Half(difference(-1, mid)), Half(difference(1, mid + 2)))));
            const __m256i across =
                limit(_mm256_add_epi32(g, _mm256_add_epi32(Half(difference(-width, above + 1)),
                                                           Half(difference(width, below + 1)))));
            const __m256i diagonal = limit(_mm256_add_epi32(
                g, _mm256_add_epi32(_mm256_add_epi32(Quarter(difference(-width - 1, above)),
                                                     Quarter(difference(-width + 1, above + 2))),
                                    _mm256_add_epi32(Quarter(difference(width - 1, below)),
                                                     Quarter(difference(width + 1, below + 2))))));
            // Green sites: the row's colour along the row, the other across it; the
            // row's colour sites keep their sample and take the other diagonally.
            const __m256i own = _mm256_blendv_epi8(Raw(r), along, green);
            const __m256i other = _mm256_blendv_epi8(diagonal, across, green);
            __m128i planes[3];
            planes[1] = Narrow(g);
            planes[rowColour] = Narrow(own);
            planes[2 - rowColour] = Narrow(other);
            StorePixels(p, planes);
        }
    }
    return end;
}

int GreenRowUshortAvx2(const uint16_t* raw, ptrdiff_t width, uint16_t* candidateH,
                       uint16_t* candidateV, int greenLanes, int max) {
    const __m256i top = _mm256_set1_epi32(max), zero = _mm256_setzero_si256();
    const __m256i green = greenLanes == 0 ? _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0)
                                          : _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
    // (2 (a + b + c) - d - e) >> 2 from zero up, limited.
    auto along = [&](__m256i d, __m256i a, __m256i b, __m256i c, __m256i e) {
        const __m256i twice = _mm256_slli_epi32(_mm256_add_epi32(_mm256_add_epi32(a, b), c), 1);
        const __m256i sum = _mm256_sub_epi32(twice, _mm256_add_epi32(d, e));
        return _mm256_min_epi32(_mm256_srai_epi32(_mm256_max_epi32(sum, zero), 2), top);
    };
    const __m128i none = _mm_setzero_si128();
    int x = 2;
    for (; x + 7 <= width - 3; x += 8) {
        const uint16_t* r = raw + x;
        const __m256i centre = Raw(r);
        const __m256i h = along(Raw(r - 2), Raw(r - 1), centre, Raw(r + 1), Raw(r + 2));
        const __m256i v =
            along(Raw(r - 2 * width), Raw(r - width), centre, Raw(r + width), Raw(r + 2 * width));
        // The other samples are the colour pass's to write.
        const __m128i planesH[3] = {none, Narrow(_mm256_blendv_epi8(h, centre, green)), none};
        const __m128i planesV[3] = {none, Narrow(_mm256_blendv_epi8(v, centre, green)), none};
        StorePixels(candidateH + 3 * x, planesH);
        StorePixels(candidateV + 3 * x, planesV);
    }
    return x;
}

}  // namespace vandrel
