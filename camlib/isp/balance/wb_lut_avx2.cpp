// AVX2 form of the 8-bit white-balance pass: both colours' tables held as
// sixteen 16-entry slices each. 64 samples at a time are split into their
// even and odd columns, each half looked up in its own table, and merged.
#include <immintrin.h>

#include "isp/balance/wb_lut_avx2.h"

namespace vandrel {
namespace wb_lut {
namespace {

struct Slices {
    __m256i s[16];
    explicit Slices(const uint8_t* table) {
        for (int k = 0; k < 16; ++k) {
            s[k] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
        }
    }
};

// table[v] for 32 bytes: every slice answers the low nibble, then bits 4 to 7
// choose among the answers pairwise.
inline __m256i Lookup(const Slices& t, __m256i v) {
    const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
    __m256i pick[16];
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) pick[k] = _mm256_shuffle_epi8(t.s[k], low);
    int count = 16;
#pragma GCC unroll 4
    for (int bit = 4; bit < 8; ++bit) {
        const __m256i select = _mm256_slli_epi16(v, 7 - bit);
        count /= 2;
#pragma GCC unroll 8
        for (int j = 0; j < count; ++j)
            pick[j] = _mm256_blendv_epi8(pick[2 * j], pick[2 * j + 1], select);
    }
    return pick[0];
}

}  // namespace

int ApplyRowAvx2(const uint8_t* evenTable, const uint8_t* oddTable, uint8_t* row, int width) {
    const Slices even(evenTable), odd(oddTable);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 32));
        // Per 128-bit lane: the even (odd) columns of a's lane, then of b's.
        const __m256i evens =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        const __m256i odds = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        const __m256i e = Lookup(even, evens);
        const __m256i o = Lookup(odd, odds);
        // Interleaving lane by lane undoes the packs: a's samples, then b's.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_unpacklo_epi8(e, o));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + 32), _mm256_unpackhi_epi8(e, o));
    }
    return x;
}

}  // namespace wb_lut
}  // namespace vandrel
