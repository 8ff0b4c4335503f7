/*
 * Sharpens rows with 256-bit vectors, widening samples so that differences and products keep their
 * sign and full value. Each entry first checks the processor switch and the channel layout, and
 * returns false before any write if either rules it out. Otherwise it goes row by row: whole
 * vectors first, then a scalar loop for the samples left over, with row pads untouched. Vector
 * steps start at multiples of four samples, which lets a constant lane mask pick out the fourth
 * channel.
 */
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "base/simd_switches.h"
#include "isp/filter/unsharp_mask.h"

namespace vandrel {

namespace {

// With c == 3 every sample is sharpened and with c == 4 only the fourth is masked out; sharpening
// one channel of several would need another mask, so it is refused.
bool Covered(int c, int sharpenChannels) {
    return c == 1 || (sharpenChannels == 3 && (c == 3 || c == 4));
}

// Indices count from the row start, so i % c is the channel even when the tail begins inside a
// pixel: for 3 pixels of 3 samples it begins at 8, which is channel 2.
template <typename T>
void SharpenScalar(const T* s, const T* b, T* f, size_t begin, size_t end, int c,
                   int sharpenChannels, int maxValue, int k, int t) {
    for (size_t i = begin; i < end; ++i) {
        if (static_cast<int>(i % c) >= sharpenChannels) continue;
        const int d = s[i] - b[i];
        int v = s[i];
        if (d > t || -d > t) v = s[i] + ((d * k) >> 7);
        f[i] = static_cast<T>(std::clamp(v, 0, maxValue));
    }
}

}  // namespace

bool ApplyUsmUshortAvx2(const uint16_t* source, const uint16_t* blurred, uint16_t* frame, int width,
                        int height, int c, int sharpenChannels, int bitDepth, int k,
                        uint32_t threshold) {
    if (!g_simdAvx2 || !Covered(c, sharpenChannels)) return false;
    const int maxValue = 0xFFFF >> (16 - std::clamp(bitDepth, 1, 16));
    const int t = static_cast<int>(threshold & 0xFFFF);
    const size_t stride = (static_cast<size_t>(c) * width + 1) & ~size_t{1};
    // Samples that belong to pixels. Bounding the loops by this rather than by the stride keeps
    // loads and stores off the row pads.
    const size_t run = static_cast<size_t>(c) * width;

    const __m256i vk = _mm256_set1_epi32(k);
    const __m256i vt = _mm256_set1_epi32(t);
    const __m256i vmax = _mm256_set1_epi32(maxValue);
    const __m256i zero = _mm256_setzero_si256();
    // Eight samples per step from a row start: with four samples a pixel the
    // fourth channel sits in lanes 3 and 7.
    const __m256i keep = c == 4 ? _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1) : zero;

    for (int y = 0; y < height; ++y) {
        const uint16_t* s = source + y * stride;
        const uint16_t* b = blurred + y * stride;
        uint16_t* f = frame + y * stride;
        size_t i = 0;
        for (; i + 8 <= run; i += 8) {
            const __m256i vs =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
            const __m256i vb =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
            const __m256i d = _mm256_sub_epi32(vs, vb);
            const __m256i act =
                _mm256_andnot_si256(keep, _mm256_cmpgt_epi32(_mm256_abs_epi32(d), vt));
            // The low 32 bits hold the whole product, as |d * k| stays below 2^26 for factors from
            // UsmFactor. The arithmetic shift rounds negative products down like the scalar form.
            __m256i v = _mm256_add_epi32(vs, _mm256_srai_epi32(_mm256_mullo_epi32(d, vk), 7));
            v = _mm256_min_epi32(_mm256_max_epi32(v, zero), vmax);
            // Samples not sharpened keep the frame's value, as in the plain pass;
            // the source copy holds the same value.
            v = _mm256_blendv_epi8(vs, v, act);
            // The pack repeats each half within its own 128-bit lane, so quadwords 0 and 2 are the
            // wanted ones; 0x08 brings them together in the low half.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), _mm256_castsi256_si128(packed));
        }
        SharpenScalar(s, b, f, i, run, c, std::min(c, 3), maxValue, k, t);
    }
    return true;
}

bool ApplyUsmByteAvx2(const uint8_t* source, const uint8_t* blurred, uint8_t* frame, int width,
                      int height, int c, int sharpenChannels, int k, uint32_t threshold) {
    if (!g_simdAvx2 || !Covered(c, sharpenChannels)) return false;
    const int t = static_cast<int>(threshold & 0xFF);
    const size_t stride = (static_cast<size_t>(c) * width + 3) & ~size_t{3};
    const size_t run = static_cast<size_t>(c) * width;

    // Factors up to 654 and thresholds up to 255 both fit signed 16-bit lanes.
    const __m256i vk = _mm256_set1_epi16(static_cast<short>(k));
    const __m256i vt = _mm256_set1_epi16(static_cast<short>(t));
    const __m256i keep = c == 4
                             ? _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1)
                             : _mm256_setzero_si256();

    // 16 samples in 16-bit lanes: d * k needs up to 18 bits, (d * k) >> 7 fits 16.
    auto sharpen16 = [&](__m256i vs, __m256i vb) {
        const __m256i d = _mm256_sub_epi16(vs, vb);
        const __m256i act = _mm256_andnot_si256(keep, _mm256_cmpgt_epi16(_mm256_abs_epi16(d), vt));
        const __m256i lo = _mm256_mullo_epi16(d, vk);
        const __m256i hi = _mm256_mulhi_epi16(d, vk);
        // Joins bits 7 to 22 of the 32-bit product from its two halves. For d = -3 and k = 128 the
        // product is -384: hi is 0xFFFF and lo 0xFE80, giving 0xFE00 | 0x01FD = 0xFFFD, which is
        // -3. The shift of lo must be logical, or its top bit would spread over the bits taken
        // from hi.
        const __m256i shifted = _mm256_or_si256(_mm256_slli_epi16(hi, 9), _mm256_srli_epi16(lo, 7));
        // The sum may leave the byte range but not the 16-bit one; 200 with d = 100 and k = 640
        // becomes 700, and the later pack turns it into 255.
        return _mm256_blendv_epi8(vs, _mm256_add_epi16(vs, shifted), act);
    };

    for (int y = 0; y < height; ++y) {
        const uint8_t* s = source + y * stride;
        const uint8_t* b = blurred + y * stride;
        uint8_t* f = frame + y * stride;
        size_t i = 0;
        for (; i + 32 <= run; i += 32) {
            const __m256i rs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i rb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
            const __m256i v0 = sharpen16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(rs)),
                                         _mm256_cvtepu8_epi16(_mm256_castsi256_si128(rb)));
            const __m256i v1 = sharpen16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(rs, 1)),
                                         _mm256_cvtepu8_epi16(_mm256_extracti128_si256(rb, 1)));
            // packus clamps to 0..255; the permute undoes its lane interleave.
            const __m256i out = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + i), out);
        }
        // At most 31 samples remain here for each row.
        SharpenScalar(s, b, f, i, run, c, std::min(c, 3), 0xFF, k, t);
    }
    return true;
}

}  // namespace vandrel
