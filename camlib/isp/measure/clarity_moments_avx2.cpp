/*
 * Sums grey bytes and their squares in blocks of 32. Byte sums go straight into 64-bit lanes,
 * squares gather in 32-bit lanes and are widened at intervals, and GreyByteMoments takes the last
 * 0 to 31 bytes.
 */
#include <immintrin.h>

#include "isp/measure/clarity_moments.h"

namespace vandrel {
namespace {

// 32-bit lanes gather at most 2 x 2 x 255^2 per block: flush them to 64 bits
// well before they could overflow.
constexpr uint32_t kBlocksPerFlush = 8192;

uint64_t AddLanes64(__m256i v) {
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The lanes are widened as unsigned values, so their top bit counts as magnitude.
__m256i WidenAdd32(__m256i into64, __m256i lanes32) {
    into64 = _mm256_add_epi64(into64, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(lanes32)));
    return _mm256_add_epi64(into64, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(lanes32, 1)));
}

}  // namespace

ByteMoments GreyByteMomentsAvx2(const uint8_t* p, uint32_t count) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero, squares = zero;
    uint32_t i = 0;
    while (i + 32 <= count) {
        __m256i squares32 = zero;
        // Each lane gains at most 4 * 65025 = 260100 per block, so 8192 blocks reach 2130739200,
        // below 2^32.
        for (uint32_t b = 0; b < kBlocksPerFlush && i + 32 <= count; ++b, i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            sum = _mm256_add_epi64(sum, _mm256_sad_epu8(v, zero));
            // Unpacking reorders pixels within each 128-bit half, which does not matter to a sum.
            const __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
            squares32 = _mm256_add_epi32(
                squares32, _mm256_add_epi32(_mm256_madd_epi16(lo, lo), _mm256_madd_epi16(hi, hi)));
        }
        squares = WidenAdd32(squares, squares32);
    }
    ByteMoments m = GreyByteMoments(p + i, count - i);
    m.sum += AddLanes64(sum);
    m.squares += AddLanes64(squares);
    return m;
}

}  // namespace vandrel
