/*
 * Does the conversion with 16-byte vectors, eight groups per pass. Sixteen pixels need four int32
 * vectors per colour, so the lumas widen into four vectors and each chroma plane into two, and a
 * nested loop pairs them up. The sums are packed to bytes and interleaved, and Yuy2GroupsPlain
 * takes the groups left over.
 */
#include <tmmintrin.h>

#include "isp/interleave3_ssse3.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel {

namespace {

// trunc((v - offset) * factor) for four int32 lanes: the same single-precision
// product as the tables, so the result is the table entry.
inline __m128i Product(__m128i v, __m128i offset, __m128 factor) {
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(v, offset)), factor));
}

// Bytes 0..3 and 4..7 of `bytes` as two int32 vectors.
inline void Widen8(__m128i bytes, __m128i& lo, __m128i& hi) {
    // Interleaving with zero bytes and then zero words extends unsigned values, so a byte of 200
    // stays 200 and does not turn negative.
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(bytes, zero);
    lo = _mm_unpacklo_epi16(words, zero);
    hi = _mm_unpackhi_epi16(words, zero);
}

// Clamped bytes of sixteen int32 values held in four vectors.
inline __m128i PackBytes(__m128i a, __m128i b, __m128i c, __m128i d) {
    // The arguments must come in pixel order, four pixels each. The two saturating packs together
    // clamp to 0..255 as the plain path does.
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

}  // namespace

void Yuy2GroupsSsse3(const uint8_t* source, uint8_t* dest, size_t groups) {
    const __m128i lumaBytes =
        _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i uBytes =
        _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i vBytes =
        _mm_setr_epi8(2, 6, 10, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i sixteen = _mm_set1_epi32(16), half = _mm_set1_epi32(128);
    const __m128 kLuma = _mm_set1_ps(1.164f), kRedV = _mm_set1_ps(1.596f);
    const __m128 kGreenV = _mm_set1_ps(0.813f), kGreenU = _mm_set1_ps(0.391f);
    const __m128 kBlueU = _mm_set1_ps(2.018f);
    size_t g = 0;
    // A pass reads exactly 32 source bytes, so neither load reaches past the groups counted.
    for (; g + 8 <= groups; g += 8, source += 32, dest += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
        // Sixteen lumas, eight U and eight V bytes in pixel order.
        const __m128i lumas =
            _mm_unpacklo_epi64(_mm_shuffle_epi8(a, lumaBytes), _mm_shuffle_epi8(b, lumaBytes));
        // Each shuffle leaves four U bytes in the low 32 bits; the unpack puts those of a before
        // those of b, giving groups 0 to 7 in order.
        const __m128i us =
            _mm_unpacklo_epi32(_mm_shuffle_epi8(a, uBytes), _mm_shuffle_epi8(b, uBytes));
        const __m128i vs =
            _mm_unpacklo_epi32(_mm_shuffle_epi8(a, vBytes), _mm_shuffle_epi8(b, vBytes));
        __m128i y[4];
        // The vectors y[0] to y[3] hold pixels 0..3, 4..7, 8..11 and 12..15; the indexing by h and
        // q below relies on this order.
        Widen8(lumas, y[0], y[1]);
        Widen8(_mm_srli_si128(lumas, 8), y[2], y[3]);
        for (__m128i& lane : y) lane = Product(lane, sixteen, kLuma);
        __m128i u[2], v[2];
        Widen8(us, u[0], u[1]);
        Widen8(vs, v[0], v[1]);
        __m128i blue[4], green[4], red[4];
        for (int h = 0; h < 2; ++h) {
            const __m128i bu = Product(u[h], half, kBlueU);
            // The two green products are truncated separately and then added, as the plain path
            // adds two table entries.
            const __m128i gc =
                _mm_add_epi32(Product(v[h], half, kGreenV), Product(u[h], half, kGreenU));
            const __m128i rv = Product(v[h], half, kRedV);
            // Groups 4h .. 4h + 3 serve pixels 8h .. 8h + 7, two each.
            const __m128i buLanes[2] = {_mm_unpacklo_epi32(bu, bu), _mm_unpackhi_epi32(bu, bu)};
            const __m128i gcLanes[2] = {_mm_unpacklo_epi32(gc, gc), _mm_unpackhi_epi32(gc, gc)};
            const __m128i rvLanes[2] = {_mm_unpacklo_epi32(rv, rv), _mm_unpackhi_epi32(rv, rv)};
            for (int q = 0; q < 2; ++q) {
                // For h = 1 and q = 0 this is y[2], pixels 8 to 11, and the low unpack supplies
                // the chroma of groups 4, 4, 5, 5.
                const __m128i luma = y[2 * h + q];
                blue[2 * h + q] = _mm_add_epi32(luma, buLanes[q]);
                // The green chroma sum is subtracted, while blue and red add theirs.
                green[2 * h + q] = _mm_sub_epi32(luma, gcLanes[q]);
                red[2 * h + q] = _mm_add_epi32(luma, rvLanes[q]);
            }
        }
        interleave3::Store(dest, PackBytes(blue[0], blue[1], blue[2], blue[3]),
                           PackBytes(green[0], green[1], green[2], green[3]),
                           PackBytes(red[0], red[1], red[2], red[3]));
    }
    // At most seven groups remain, and with fewer than eight in total the whole run is converted
    // here.
    Yuy2GroupsPlain(source, dest, groups - g);
}

}  // namespace vandrel
