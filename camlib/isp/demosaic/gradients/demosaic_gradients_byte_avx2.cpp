// The gradients demosaic of byte samples with 256-bit vectors of sixteen
// 16-bit lanes: sixteen pixels of each site kind of a row at a time, twice as
// many as the 32-bit lanes of the wide-sample form. The terms are the plain
// form's own (gradients_terms.h) on vector values. With samples of at most 8
// bits every term stays below 2^11 and every sum over eight directions below
// 2^12, so 16 bits hold them all; the division by the number of chosen
// directions is a multiplication (see DivideByCount).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/gradients/gradients_average.h"
#include "isp/demosaic/gradients/gradients_row.h"
#include "isp/demosaic/gradients/gradients_terms.h"

namespace vandrel {
namespace {

#define VANDREL_INLINE inline __attribute__((always_inline))

using Vec = avx2_lanes::Lanes16;

// The raw neighbourhood of sixteen pixels two columns apart: set 0 the pixels
// x0, x0 + 2, .., set 1 those one to the right. A sample is loaded where it is
// read; the compiler keeps each once.
struct Neighbourhood {
    const uint8_t* centre;  // (x0, y)
    ptrdiff_t width;
    int set;
    VANDREL_INLINE Vec operator()(int dx, int dy) const {
        return avx2_lanes::LoadByteSet(centre + dy * width + dx, set);
    }
};

// Multipliers m(n) with (2 |x| m(n)) >> 16 = floor(|x| / n) for the counts
// n = 1..8 and |x| < 2^12: m(1) = 2^15 is exact, and for n >= 2
// m(n) = floor(2^15 / n) + 1 exceeds 2^15 / n by at most 1, which adds under
// |x| 2^-15 < 1/8 <= 1/n to the quotient: never enough to reach the next whole
// number. Entry n - 1 of the word table.
alignas(16) constexpr uint16_t kCountMultipliers[8] = {32768,         32768 / 2 + 1, 32768 / 3 + 1,
                                                       32768 / 4 + 1, 32768 / 5 + 1, 32768 / 6 + 1,
                                                       32768 / 7 + 1, 32768 / 8 + 1};

// x / n truncated toward zero, lane by lane, for |x| < 2^12 and n in 1..8.
VANDREL_INLINE __m256i DivideByCount(__m256i x, __m256i n) {
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kCountMultipliers)));
    // Byte indices 2 (n - 1) and 2 (n - 1) + 1 pick word n - 1 of the table.
    const __m256i twice = _mm256_slli_epi16(_mm256_sub_epi16(n, _mm256_set1_epi16(1)), 1);
    const __m256i index = _mm256_add_epi16(_mm256_or_si256(twice, _mm256_slli_epi16(twice, 8)),
                                           _mm256_set1_epi16(0x0100));
    const __m256i multiplier = _mm256_shuffle_epi8(table, index);
    const __m256i magnitude = _mm256_abs_epi16(x);
    const __m256i quotient = _mm256_mulhi_epu16(_mm256_add_epi16(magnitude, magnitude), multiplier);
    return _mm256_sign_epi16(quotient, x);
}

// The two interpolated channels of sixteen pixels of one site kind.
VANDREL_INLINE void Interpolate(const Neighbourhood& r, bool green, Vec max, Vec& first,
                                Vec& second) {
    gradients_average::Interpolate(r, green, max, first, second,
                                   [](Vec x, Vec n) { return Vec{DivideByCount(x.v, n.v)}; });
}

__attribute__((flatten)) int Row(const GradientsRow& row) {
    const uint8_t* raw = static_cast<const uint8_t*>(row.raw);
    uint8_t* out = static_cast<uint8_t*>(row.out);
    const ptrdiff_t w = row.width;
    const Vec max = Vec::Splat(row.max);
    const int c = row.channels;
    const int otherColour = 2 - row.rowColour;
    int x0 = 2;
    for (; x0 + 31 <= row.width - 3; x0 += 32) {
        const uint8_t* centre = raw + row.y * w + x0;
        // channel[ch][set]: the values of each channel for the pixels of each set.
        __m256i channel[3][2];
        for (int set = 0; set < 2; ++set) {
            const bool green = ((x0 + set - row.firstGreen) & 1) == 0;
            const Neighbourhood r{centre, w, set};
            Vec first, second;
            Interpolate(r, green, max, first, second);
            channel[green ? 1 : row.rowColour][set] = r(0, 0).v;
            channel[green ? row.rowColour : 1][set] = first.v;
            channel[otherColour][set] = second.v;
        }
        using avx2_lanes::MergeBytes;
        const __m256i bytes[3] = {MergeBytes(channel[0][0], channel[0][1]),
                                  MergeBytes(channel[1][0], channel[1][1]),
                                  MergeBytes(channel[2][0], channel[2][1])};
        avx2_lanes::StoreBytePixels(out + static_cast<ptrdiff_t>(x0) * c, c, bytes);
    }
    return x0;
}

}  // namespace

int GradientsRowByteAvx2(const GradientsRow& row) {
    return Row(row);
}

void DivideByCountsAvx2(const int16_t* x, const int16_t* n, int16_t* quotients) {
    const __m256i q = DivideByCount(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(quotients), q);
}

}  // namespace vandrel
