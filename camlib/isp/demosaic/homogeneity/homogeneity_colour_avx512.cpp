// The homogeneity method's colour pass with 512-bit vectors, for 16-bit
// samples: sixteen pixels of a candidate row at a time in 32-bit lanes, the
// 256-bit form's arithmetic. Word permutes take the greens of the rows
// around out of their pixels and put the new pixels together.

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_avx512.h"
#include "isp/demosaic/homogeneity/homogeneity_rows.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using homogeneity_avx512::PlaneOf;
using homogeneity_avx512::StorePixels;

VANDREL_INLINE __m512i Raw(const uint16_t* p) {
    return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// v / 2 and v / 4 truncated toward zero.
VANDREL_INLINE __m512i Half(__m512i v) {
    return _mm512_srai_epi32(_mm512_add_epi32(v, _mm512_srli_epi32(v, 31)), 1);
}
VANDREL_INLINE __m512i Quarter(__m512i v) {
    const __m512i bias = _mm512_and_si512(_mm512_srai_epi32(v, 31), _mm512_set1_epi32(3));
    return _mm512_srai_epi32(_mm512_add_epi32(v, bias), 2);
}

}  // namespace

int ColourRowUshortAvx512(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
                          int rowColour, int max) {
    const ptrdiff_t line = 3 * width;
    const __m512i top = _mm512_set1_epi32(max), zero = _mm512_setzero_si512();
    auto limit = [&](__m512i v) { return _mm512_min_epi32(_mm512_max_epi32(v, zero), top); };
    // The lanes of green sites: the even lanes or the odd ones.
    const __mmask16 green = greenLanes == 0 ? 0x5555 : 0xaaaa;
    int x = 2;
    for (; x + 15 <= width - 3; x += 16) {
        const uint16_t* r = raw + x;
        uint16_t* p = candidate + 3 * static_cast<ptrdiff_t>(x);
        // Greens of the columns left of, at and right of the pixels, in the
        // rows above, at and below.
        auto greens = [&](ptrdiff_t rowOffset, int column) {
            return PlaneOf(p + rowOffset + 3 * column, 1);
        };
        auto difference = [&](ptrdiff_t rawOffset, ptrdiff_t rowOffset, int column) {
            return _mm512_sub_epi32(Raw(r + rawOffset), greens(rowOffset, column));
        };
        const __m512i g = greens(0, 0);
        const __m512i along = limit(_mm512_add_epi32(
            g, _mm512_add_epi32(Half(difference(-1, 0, -1)), Half(difference(1, 0, 1)))));
        const __m512i across =
            limit(_mm512_add_epi32(g, _mm512_add_epi32(Half(difference(-width, -line, 0)),
                                                       Half(difference(width, line, 0)))));
        const __m512i diagonal = limit(_mm512_add_epi32(
            g, _mm512_add_epi32(_mm512_add_epi32(Quarter(difference(-width - 1, -line, -1)),
                                                 Quarter(difference(-width + 1, -line, 1))),
                                _mm512_add_epi32(Quarter(difference(width - 1, line, -1)),
                                                 Quarter(difference(width + 1, line, 1))))));
        // Green sites: the row's colour along the row, the other across it; the
        // row's colour sites keep their sample and take the other diagonally.
        const __m512i own = _mm512_mask_blend_epi32(green, Raw(r), along);
        const __m512i other = _mm512_mask_blend_epi32(green, diagonal, across);
        __m512i planes[3];
        planes[1] = g;
        planes[rowColour] = own;
        planes[2 - rowColour] = other;
        StorePixels(p, planes);
    }
    return x;
}

}  // namespace vandrel
