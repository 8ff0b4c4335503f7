/*
 * Converts eight groups, or sixteen pixels, per pass with AVX2. Each pass splits the source into
 * luma, U and V bytes, computes the table products in 32-bit lanes, spreads the chroma over pixel
 * pairs, and packs the sums to clamped bytes for interleaving. Groups that do not fill a pass go
 * to Yuy2GroupsPlain, so both paths must keep giving equal results.
 */
#include <immintrin.h>

#include "isp/interleave3_ssse3.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel {

namespace {

// trunc((v - offset) * factor) on eight int32 lanes: the tables' own
// single-precision product, so each lane equals the table entry.
inline __m256i Product(__m256i v, __m256i offset, __m256 factor) {
    // The conversion must truncate, not round, to match the tables' integer cast.
    return _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(v, offset)), factor));
}

// Sixteen int32 values (pixels 0..7 and 8..15) as clamped bytes.
inline __m128i PackBytes(__m256i first, __m256i second) {
    // The halves are packed as 128-bit vectors because a 256-bit pack works per lane and would mix
    // up the pixel order. Saturation to signed 16 bits and then to unsigned bytes equals a clamp
    // to 0..255, so 534 becomes 255 and -18 becomes 0.
    const __m128i a =
        _mm_packs_epi32(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1));
    const __m128i b =
        _mm_packs_epi32(_mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
    return _mm_packus_epi16(a, b);
}

}  // namespace

void Yuy2GroupsAvx2(const uint8_t* source, uint8_t* dest, size_t groups) {
    // An index of -1 writes a zero byte; the wanted bytes gather at the low end, ready for the
    // unpacks that join the two loads.
    const __m128i lumaBytes =
        _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i uBytes =
        _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i vBytes =
        _mm_setr_epi8(2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i sixteen = _mm256_set1_epi32(16), half = _mm256_set1_epi32(128);
    const __m256 kLuma = _mm256_set1_ps(1.164f), kRedV = _mm256_set1_ps(1.596f);
    const __m256 kGreenV = _mm256_set1_ps(0.813f), kGreenU = _mm256_set1_ps(0.391f);
    const __m256 kBlueU = _mm256_set1_ps(2.018f);
    // Each group's chroma serves two neighbouring pixels.
    const __m256i firstGroups = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i lastGroups = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    size_t g = 0;
    for (; g + 8 <= groups; g += 8, source += 32, dest += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
        const __m128i lumas =
            _mm_unpacklo_epi64(_mm_shuffle_epi8(a, lumaBytes), _mm_shuffle_epi8(b, lumaBytes));
        const __m128i us =
            _mm_unpacklo_epi32(_mm_shuffle_epi8(a, uBytes), _mm_shuffle_epi8(b, uBytes));
        const __m128i vs =
            _mm_unpacklo_epi32(_mm_shuffle_epi8(a, vBytes), _mm_shuffle_epi8(b, vBytes));
        const __m256i y0 = Product(_mm256_cvtepu8_epi32(lumas), sixteen, kLuma);
        // The byte shift brings lumas 8 to 15 down to where the widening reads.
        const __m256i y1 = Product(_mm256_cvtepu8_epi32(_mm_srli_si128(lumas, 8)), sixteen, kLuma);
        const __m256i u = _mm256_cvtepu8_epi32(us), v = _mm256_cvtepu8_epi32(vs);
        const __m256i bu = Product(u, half, kBlueU);
        // Each green product is truncated before the sum, as in the tables: U = V = 129 gives 0 +
        // 0, while truncating 0.813 + 0.391 together would give 1.
        const __m256i gc = _mm256_add_epi32(Product(v, half, kGreenV), Product(u, half, kGreenU));
        const __m256i rv = Product(v, half, kRedV);
        const __m256i blue0 = _mm256_add_epi32(y0, _mm256_permutevar8x32_epi32(bu, firstGroups));
        const __m256i blue1 = _mm256_add_epi32(y1, _mm256_permutevar8x32_epi32(bu, lastGroups));
        const __m256i green0 = _mm256_sub_epi32(y0, _mm256_permutevar8x32_epi32(gc, firstGroups));
        const __m256i green1 = _mm256_sub_epi32(y1, _mm256_permutevar8x32_epi32(gc, lastGroups));
        const __m256i red0 = _mm256_add_epi32(y0, _mm256_permutevar8x32_epi32(rv, firstGroups));
        const __m256i red1 = _mm256_add_epi32(y1, _mm256_permutevar8x32_epi32(rv, lastGroups));
        interleave3::Store(dest, PackBytes(blue0, blue1), PackBytes(green0, green1),
                           PackBytes(red0, red1));
    }
    // The loop has already advanced both pointers, so the plain code resumes at the first
    // unconverted group; 19 groups leave 3 here.
    Yuy2GroupsPlain(source, dest, groups - g);
}

}  // namespace vandrel
