// A 256-entry byte table as sixteen 16-entry slices held in registers: each
// slice answers every byte through one byte shuffle on its low nibble, and
// the high nibble's four bits choose among the sixteen answers.
#include <immintrin.h>

#include "isp/tone/byte_lut.h"

namespace vandrel {
namespace byte_lut {

void MapBytesAvx2(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth) {
    __m256i slice[16];
    for (int k = 0; k < 16; ++k) {
        slice[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i fourth =
        skipFourth ? _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)) : _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i low = _mm256_and_si256(v, nibble);
        // Every slice answers the low nibble; bits 4, 5, 6 and 7 then pick
        // among them pairwise (each moved to the top bit the blend reads).
        __m256i pick[16];
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) pick[k] = _mm256_shuffle_epi8(slice[k], low);
        int count = 16;
#pragma GCC unroll 4
        for (int bit = 4; bit < 8; ++bit) {
            const __m256i select = _mm256_slli_epi16(v, 7 - bit);
            count /= 2;
#pragma GCC unroll 8
            for (int j = 0; j < count; ++j)
                pick[j] = _mm256_blendv_epi8(pick[2 * j], pick[2 * j + 1], select);
        }
        __m256i out = pick[0];
        out = _mm256_blendv_epi8(out, v, fourth);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), out);
    }
    for (; i < count; ++i) {
        if (!skipFourth || i % 4 != 3) p[i] = table[p[i]];
    }
}

}  // namespace byte_lut
}  // namespace vandrel
