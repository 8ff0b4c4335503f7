/*
 * Subtracts the dark frame in place, 16 bytes per step, as the counterpart of the 32-byte bodies
 * for when AVX2 is switched off.
 */
#include <emmintrin.h>

#include "isp/correct/dark_field_blocks.h"

namespace vandrel {

void ApplyDfcAlignedUshortSse2(size_t count, uint16_t* frame, const uint16_t* dark) {
    for (size_t i = 0; i < count; i += 8) {
        auto* f = reinterpret_cast<__m128i*>(frame + i);
        const auto* d = reinterpret_cast<const __m128i*>(dark + i);
        // Both addresses must be multiples of 16, or the aligned access faults. Saturation matches
        // the plain rule's floor of 0.
        _mm_store_si128(f, _mm_subs_epu16(_mm_load_si128(f), _mm_load_si128(d)));
    }
}

void ApplyDfcAlignedByteSse2(size_t count, uint8_t* frame, const uint8_t* dark) {
    for (size_t i = 0; i < count; i += 16) {
        auto* f = reinterpret_cast<__m128i*>(frame + i);
        const auto* d = reinterpret_cast<const __m128i*>(dark + i);
        _mm_store_si128(f, _mm_subs_epu8(_mm_load_si128(f), _mm_load_si128(d)));
    }
}

}  // namespace vandrel
