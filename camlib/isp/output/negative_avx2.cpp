/*
 * Complements one run of samples with 32-byte vectors, then finishes the remainder singly. It may
 * be called only on a processor with AVX2.
 */
#include <immintrin.h>

#include "isp/output/negative.h"

namespace vandrel {

void NegativeRunUshortAvx2(uint16_t* data, size_t count, uint16_t max) {
    const __m256i top = _mm256_set1_epi16(static_cast<short>(max));
    size_t i = 0;
    // Unaligned loads and stores allow a run to start at any sample; up to 15 samples are left to
    // the scalar loop.
    for (; i + 16 <= count; i += 16) {
        __m256i* p = reinterpret_cast<__m256i*>(data + i);
        _mm256_storeu_si256(p, _mm256_sub_epi16(top, _mm256_loadu_si256(p)));
    }
    for (; i < count; ++i) data[i] = static_cast<uint16_t>(max - data[i]);
}

void NegativeRunByteAvx2(uint8_t* data, size_t count) {
    const __m256i ones = _mm256_set1_epi8(-1);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i* p = reinterpret_cast<__m256i*>(data + i);
        _mm256_storeu_si256(p, _mm256_xor_si256(_mm256_loadu_si256(p), ones));
    }
    for (; i < count; ++i) data[i] = static_cast<uint8_t>(255 - data[i]);
}

}  // namespace vandrel
