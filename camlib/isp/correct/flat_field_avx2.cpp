/*
 * Applies flat-field gains to 16 ushort or 32 byte samples per step. Samples are widened to 32-bit
 * lanes to hold the product with their gain, then shifted, limited and packed back to their own
 * width. Loads and stores are unaligned, so neither buffer needs alignment. The plain routines
 * finish what does not fill a block.
 */
#include <immintrin.h>

#include "isp/correct/flat_field_blocks.h"

namespace vandrel {
namespace {

// Eight samples (32-bit lanes) times their gains, >> 12, limited to the maximum.
inline __m256i Correct8(__m256i samples, const uint32_t* gain, __m256i maximum) {
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gain));
    // The multiply keeps the low 32 bits, as the plain rule does. Shift and minimum must be
    // unsigned because a product can set the top bit: 65535 x 65535 >> 12 is 1048544, not a
    // negative number.
    return _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(samples, g), 12), maximum);
}

}  // namespace

void ApplyFfcBlocksUshortAvx2(size_t count, uint16_t* frame, const uint32_t* gain,
                              uint32_t maximum) {
    const __m256i max = _mm256_set1_epi32(static_cast<int>(maximum));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));
        const __m256i lo =
            Correct8(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)), gain + i, max);
        const __m256i hi =
            Correct8(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)), gain + i + 8, max);
        // The pack works per 128-bit lane; put the four quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), packed);
    }
    // A count of 40 leaves 8 samples here after two blocks.
    ApplyFfcPlainUshort(count - i, frame + i, gain + i, maximum);
}

void ApplyFfcBlocksByteAvx2(size_t count, uint8_t* frame, const uint32_t* gain, uint32_t maximum) {
    const __m256i max = _mm256_set1_epi32(static_cast<int>(maximum));
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));
        const __m128i low16 = _mm256_castsi256_si128(v);
        const __m128i high16 = _mm256_extracti128_si256(v, 1);
        const __m256i q0 = Correct8(_mm256_cvtepu8_epi32(low16), gain + i, max);
        // The widening reads only the low eight bytes, so the upper eight are shifted down first;
        // their gains start eight entries on.
        const __m256i q1 =
            Correct8(_mm256_cvtepu8_epi32(_mm_srli_si128(low16, 8)), gain + i + 8, max);
        const __m256i q2 = Correct8(_mm256_cvtepu8_epi32(high16), gain + i + 16, max);
        const __m256i q3 =
            Correct8(_mm256_cvtepu8_epi32(_mm_srli_si128(high16, 8)), gain + i + 24, max);
        // 0xD8 selects quarters 0, 2, 1, 3, undoing the pack's order of q0 low, q1 low, q0 high,
        // q1 high.
        const __m256i w01 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q0, q1), 0xD8);
        const __m256i w23 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q2, q3), 0xD8);
        // The byte pack interleaves lanes again, so it needs its own reordering. Its saturation
        // changes nothing as long as the maximum is at most 255.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w01, w23), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), bytes);
    }
    ApplyFfcPlainByte(count - i, frame + i, gain + i, maximum);
}

}  // namespace vandrel
