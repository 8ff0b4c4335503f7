/*
 * Narrows a run of 16-bit samples to bytes, sixteen at a time with SSSE3 and then one at a time
 * for what is left, with the same shift and the same low-byte result on both paths.
 */
#include <tmmintrin.h>

#include "isp/output/shift_to_byte.h"

namespace vandrel {

void ShiftRunSsse3(const uint16_t* in, uint8_t* out, size_t count, int shift) {
    const __m128i bits = _mm_cvtsi32_si128(shift);
    // Low byte of each 16-bit lane into the low half.
    const __m128i lowBytes =
        _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a =
            _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), bits);
        const __m128i b =
            _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8)), bits);
        // The shuffle takes the low byte without saturating: with shift 0, 0x0123 becomes 0x23, as
        // in the loop below.
        const __m128i packed =
            _mm_unpacklo_epi64(_mm_shuffle_epi8(a, lowBytes), _mm_shuffle_epi8(b, lowBytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    for (; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] >> shift);
}

}  // namespace vandrel
