/*
 * Subtracts the dark frame in place, 32 bytes per step, for the aligned middle part that
 * ApplyAligned cuts out of a frame.
 */
#include <immintrin.h>

#include "isp/correct/dark_field_blocks.h"

namespace vandrel {

void ApplyDfcAlignedUshortAvx2(size_t count, uint16_t* frame, const uint16_t* dark) {
    for (size_t i = 0; i < count; i += 16) {
        auto* f = reinterpret_cast<__m256i*>(frame + i);
        const auto* d = reinterpret_cast<const __m256i*>(dark + i);
        // The aligned load and store fault on addresses that are not multiples of 32. Unsigned
        // saturation yields 0 where the dark sample is larger.
        _mm256_store_si256(f, _mm256_subs_epu16(_mm256_load_si256(f), _mm256_load_si256(d)));
    }
}

void ApplyDfcAlignedByteAvx2(size_t count, uint8_t* frame, const uint8_t* dark) {
    for (size_t i = 0; i < count; i += 32) {
        auto* f = reinterpret_cast<__m256i*>(frame + i);
        const auto* d = reinterpret_cast<const __m256i*>(dark + i);
        _mm256_store_si256(f, _mm256_subs_epu8(_mm256_load_si256(f), _mm256_load_si256(d)));
    }
}

}  // namespace vandrel
