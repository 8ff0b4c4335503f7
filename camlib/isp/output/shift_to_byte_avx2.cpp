#include <immintrin.h>

#include "isp/output/shift_to_byte.h"

namespace vandrel {

void ShiftRunAvx2(const uint16_t* in, uint8_t* out, size_t count, int shift) {
    const __m128i bits = _mm_cvtsi32_si128(shift);
    // Keeping only the low byte makes the saturating pack an exact truncation.
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = _mm256_and_si256(
            _mm256_srl_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), bits),
            lowByte);
        const __m256i b = _mm256_and_si256(
            _mm256_srl_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16)),
                             bits),
            lowByte);
        // The pack works per 128-bit lane; put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    for (; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] >> shift);
}

}  // namespace vandrel
