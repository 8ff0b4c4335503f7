#include <tmmintrin.h>

#include <cstring>

#include "isp/output/unpack_raw12.h"

namespace vandrel {

// Eight pixels (twelve packed bytes, read as sixteen) at a time from the row's
// end. Each store lands at or behind the bytes it was read from, so the unread
// bytes below stay intact; the four spare bytes a load takes are never used.
size_t UnpackRowTailSsse3(const uint8_t* packed, uint8_t* out, size_t pairs) {
    const __m128i spread = _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11);
    const __m128i evenLanes = _mm_set1_epi32(0x00000FFF);
    const __m128i oddLanes = _mm_set1_epi32(0x0FFF0000);
    while (pairs >= 4) {
        pairs -= 4;
        const __m128i bytes = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + 3 * pairs)), spread);
        const __m128i samples = _mm_or_si128(_mm_and_si128(bytes, evenLanes),
                                             _mm_and_si128(_mm_srli_epi16(bytes, 4), oddLanes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * pairs), samples);
    }
    return pairs;
}

}  // namespace vandrel
