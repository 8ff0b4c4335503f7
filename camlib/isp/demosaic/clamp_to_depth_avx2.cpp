/*
 * Caps a run of 16-bit samples at max in place, 16 at a time with an unsigned minimum, then singly
 * for the up to 15 left over.
 */
#include <immintrin.h>

#include "isp/demosaic/clamp_to_depth.h"

namespace vandrel {

void ClampRunAvx2(uint16_t* data, size_t count, uint16_t max) {
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(max));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i* p = reinterpret_cast<__m256i*>(data + i);
        _mm256_storeu_si256(p, _mm256_min_epu16(_mm256_loadu_si256(p), limit));
    }
    for (; i < count; ++i) {
        if (data[i] > max) data[i] = max;
    }
}

}  // namespace vandrel
