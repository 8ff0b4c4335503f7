/*
 * The 128-bit counterpart of the AVX2 blocks, with 8 ushort or 16 byte samples per step. Samples
 * pass through Correct4 in 32-bit lanes and are packed back in place, and the plain routines take
 * the remainder. The buffers may be unaligned.
 */
#include <smmintrin.h>

#include "isp/correct/flat_field_blocks.h"

namespace vandrel {
namespace {

inline __m128i Correct4(__m128i samples, const uint32_t* gain, __m128i maximum) {
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gain));
    // Logical shift and unsigned minimum, since a product may use all 32 bits and must not be
    // taken as negative.
    return _mm_min_epu32(_mm_srli_epi32(_mm_mullo_epi32(samples, g), 12), maximum);
}

}  // namespace

void ApplyFfcBlocksUshortSse41(size_t count, uint16_t* frame, const uint32_t* gain,
                               uint32_t maximum) {
    const __m128i max = _mm_set1_epi32(static_cast<int>(maximum));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        const __m128i lo = Correct4(_mm_cvtepu16_epi32(v), gain + i, max);
        const __m128i hi = Correct4(_mm_cvtepu16_epi32(_mm_srli_si128(v, 8)), gain + i + 4, max);
        // The pack spans the whole register, so the samples keep their order without a permute.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), _mm_packus_epi32(lo, hi));
    }
    ApplyFfcPlainUshort(count - i, frame + i, gain + i, maximum);
}

void ApplyFfcBlocksByteSse41(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum) {
    const __m128i max = _mm_set1_epi32(static_cast<int>(maximum));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        const __m128i q0 = Correct4(_mm_cvtepu8_epi32(v), gain + i, max);
        // Each widening reads only the low four bytes, hence the shifts by 4, 8 and 12.
        const __m128i q1 = Correct4(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4)), gain + i + 4, max);
        const __m128i q2 = Correct4(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8)), gain + i + 8, max);
        const __m128i q3 = Correct4(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12)), gain + i + 12, max);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(q0, q1), _mm_packus_epi32(q2, q3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), bytes);
    }
    // With 37 samples, two blocks cover 32 and the last 5 are done here.
    ApplyFfcPlainByte(count - i, frame + i, gain + i, maximum);
}

}  // namespace vandrel
