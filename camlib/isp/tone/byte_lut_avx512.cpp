// A 256-entry byte table in four 512-bit registers: two-table byte
// permutes answer the low and the high half of the table from each byte's
// low seven bits, and its top bit picks between the two answers.
#include <immintrin.h>

#include "isp/tone/byte_lut.h"

namespace vandrel {
namespace byte_lut {

void MapBytesAvx512(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    // Bytes to write: all, or all but every fourth (runs start at a pixel
    // and every step is a whole number of pixels).
    const __mmask64 written = skipFourth ? 0x7777777777777777ull : ~0ull;
    size_t i = 0;
    while (i < count) {
        const size_t left = count - i;
        const __mmask64 in = left >= 64 ? ~0ull : (1ull << left) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(in, p + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
        const __m512i out = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
        _mm512_mask_storeu_epi8(p + i, in & written, out);
        i += 64;
    }
}

}  // namespace byte_lut
}  // namespace vandrel
