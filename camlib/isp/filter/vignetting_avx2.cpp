/*
 * Corrects one row four pixels at a time for three or four samples per pixel. Dispatch turns the
 * run-time channel count and order into an instance of Row, which loads four pixels, spreads each
 * channel into doubles, computes the new values and packs them back with the byte masks from
 * Shuffles. The arithmetic must follow the plain loop in vignetting.cpp step for step, because
 * that loop finishes the up to three pixels left over in the same row.
 */
#include "isp/filter/vignetting_avx2.h"

#include <immintrin.h>

#include <cstring>

namespace vandrel {

namespace {

// Byte shuffles that take four pixels of C samples of T apart into one int32
// lane per pixel for each channel, and put the results back in place.
// Registers: the pixels' bytes lie in raw[0] (the first 16) and raw[1] (the
// rest); results are packed into res[0], res[1] (below) before the shuffle back.
template <typename T, int C>
struct Shuffles {
    // Four pixels take 12, 16, 24 or 32 bytes, hence one or two registers.
    static constexpr int kBytes = 4 * C * static_cast<int>(sizeof(T));
    static constexpr int kRegs = (kBytes + 15) / 16;
    __m128i load[3][2];   // [channel][raw register]
    __m128i store[2][4];  // [output register][source: res0, res1, raw0, raw1]

    // A mask byte with its top bit set makes the shuffle write zero. Filling the masks with -128
    // first therefore lets the results from several registers be joined by OR, and widens samples
    // to int32 with zero upper bytes.
    Shuffles() {
        int8_t m[16];
        for (int ch = 0; ch < 3; ++ch) {
            for (int r = 0; r < 2; ++r) {
                std::memset(m, -128, sizeof m);
                for (int lane = 0; lane < 4; ++lane) {
                    for (int b = 0; b < static_cast<int>(sizeof(T)); ++b) {
                        // Byte offset of the sample within the four pixels. For 16-bit samples
                        // with C = 3, channel 2 of lane 3 starts at byte 22, so mask byte 12 of
                        // raw[1] selects its byte 6.
                        const int at = (lane * C + ch) * static_cast<int>(sizeof(T)) + b;
                        if (at / 16 == r) m[lane * 4 + b] = static_cast<int8_t>(at % 16);
                    }
                }
                load[ch][r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
            }
        }
        int8_t s[2][4][16];
        std::memset(s, -128, sizeof s);
        // Works the other way round: for each output byte, finds the one source register and byte
        // that supplies it. With 8-bit samples and C = 3, byte 5 is channel 2 of lane 1, taken
        // from byte 9 of res0.
        for (int at = 0; at < kBytes; ++at) {
            const int sample = at / static_cast<int>(sizeof(T));
            const int b = at % static_cast<int>(sizeof(T));
            const int lane = sample / C;
            const int ch = sample % C;
            int src, from;
            if (ch == 3) {  // the fourth channel stays as it was
                src = 2 + at / 16;
                from = at % 16;
            } else if (sizeof(T) == 1) {  // res0: m0, m1, m2 bytes by four
                src = 0;
                from = ch * 4 + lane;
            } else if (ch < 2) {  // res0: m0, m1 words by four
                src = 0;
                from = (ch * 4 + lane) * 2 + b;
            } else {  // res1: m2 words
                src = 1;
                from = lane * 2 + b;
            }
            s[at / 16][src][at % 16] = static_cast<int8_t>(from);
        }
        for (int r = 0; r < 2; ++r)
            for (int src = 0; src < 4; ++src)
                store[r][src] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[r][src]));
    }
};

// Exactly kBytes bytes are read and written.
template <int N>
void LoadBytes(const void* p, __m128i raw[2]) {
    const char* c = static_cast<const char*>(p);
    if constexpr (N == 12) {
        int32_t last;
        std::memcpy(&last, c + 8, 4);
        raw[0] = _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), last, 2);
        raw[1] = _mm_setzero_si128();
    } else if constexpr (N == 16) {
        raw[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        raw[1] = _mm_setzero_si128();
    } else if constexpr (N == 24) {
        raw[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        raw[1] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 16));
    } else {
        raw[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        raw[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16));
    }
}

// A full-width store for 12 or 24 bytes would overwrite the pixels that follow, which have yet to
// be processed.
template <int N>
void StoreBytes(void* p, const __m128i out[2]) {
    char* c = static_cast<char*>(p);
    if constexpr (N == 12) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c), out[0]);
        const int32_t last = _mm_extract_epi32(out[0], 2);
        std::memcpy(c + 8, &last, 4);
    } else if constexpr (N == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), out[0]);
    } else if constexpr (N == 24) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), out[0]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 16), out[1]);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), out[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c + 16), out[1]);
    }
}

template <typename T, int C, bool kBgr>
int Row(T* px, const int32_t* dist, int width, const double* factor, int last, int maxValue) {
    using S = Shuffles<T, C>;
    // Built once per template instance, on the first call; C++ makes other threads wait until that
    // initialisation is done.
    static const S shuffles;
    constexpr int ri = kBgr ? 2 : 0;
    constexpr int bi = kBgr ? 0 : 2;
    const __m128i zeroIdx = _mm_setzero_si128();
    const __m128i lastIdx = _mm_set1_epi32(last);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(maxValue);
    const __m256d allLanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    auto c = [](double v) { return _mm256_set1_pd(v); };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        T* p = px + x * C;
        __m128i raw[2];
        LoadBytes<S::kBytes>(p, raw);
        auto channel = [&](int ch) {
            const __m128i v = _mm_or_si128(_mm_shuffle_epi8(raw[0], shuffles.load[ch][0]),
                                           _mm_shuffle_epi8(raw[1], shuffles.load[ch][1]));
            return _mm256_cvtepi32_pd(v);
        };
        __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dist + x));
        // Clamping has to come before the gather, which reads memory at whatever index it is
        // given. The gather's scale of 8 is the size of a double.
        idx = _mm_min_epi32(_mm_max_epi32(idx, zeroIdx), lastIdx);
        const __m256d f = _mm256_mask_i32gather_pd(zero, factor, idx, allLanes, 8);
        const __m256d u = _mm256_mul_pd(c(0.29901792), f);
        const __m256d v = _mm256_mul_pd(c(0.58697404), f);
        const __m256d t = _mm256_mul_pd(c(0.11399476), f);
        const __m256d k = _mm256_mul_pd(c(18.6304), f);
        const __m256d r = channel(ri);
        const __m256d g = channel(1);
        const __m256d b = channel(bi);
        // ((a * r + b * g) + c * b + k) - constant, operand by operand as the
        // plain form evaluates it.
        auto result = [&](__m256d cr, __m256d cg, __m256d cb, double constant) {
            // Multiply and add stay separate: a fused form rounds once instead of twice and could
            // end on another integer than the plain loop.
            __m256d s = _mm256_add_pd(_mm256_mul_pd(cr, r), _mm256_mul_pd(cg, g));
            s = _mm256_add_pd(s, _mm256_mul_pd(cb, b));
            s = _mm256_sub_pd(_mm256_add_pd(s, k), c(constant));
            // Limits to 0 .. maxValue first and then truncates, which matches Store in the plain
            // form.
            return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(s, zero), top));
        };
        const __m128i r2 = result(_mm256_add_pd(u, c(0.70096)), _mm256_sub_pd(v, c(0.58701)),
                                  _mm256_sub_pd(t, c(0.11395)), 18.634);
        const __m128i g2 = result(_mm256_sub_pd(u, c(0.299)), _mm256_add_pd(v, c(0.41304)),
                                  _mm256_sub_pd(t, c(0.11403)), 18.639);
        const __m128i b2 = result(_mm256_sub_pd(u, c(0.29895)), _mm256_sub_pd(v, c(0.58701)),
                                  _mm256_add_pd(t, c(0.88595)), 18.635);
        const __m128i m0 = kBgr ? b2 : r2;
        const __m128i m2 = kBgr ? r2 : b2;
        __m128i res[2];
        // The values are already within maxValue, so the saturating packs only narrow them. Bytes
        // end up as four m0, four g2, four m2 and a repeat of m2; 16-bit samples need a second
        // register for m2. The store masks depend on this layout.
        if constexpr (sizeof(T) == 1) {
            res[0] = _mm_packus_epi16(_mm_packus_epi32(m0, g2), _mm_packus_epi32(m2, m2));
            res[1] = _mm_setzero_si128();
        } else {
            res[0] = _mm_packus_epi32(m0, g2);
            res[1] = _mm_packus_epi32(m2, m2);
        }
        // The raw registers are among the sources so that a fourth channel gets its original bytes
        // back.
        const __m128i src[4] = {res[0], res[1], raw[0], raw[1]};
        __m128i out[2];
        for (int o = 0; o < S::kRegs; ++o) {
            __m128i acc = _mm_shuffle_epi8(src[0], shuffles.store[o][0]);
            for (int s = 1; s < 4; ++s)
                acc = _mm_or_si128(acc, _mm_shuffle_epi8(src[s], shuffles.store[o][s]));
            out[o] = acc;
        }
        if constexpr (S::kRegs == 1) out[1] = _mm_setzero_si128();
        StoreBytes<S::kBytes>(p, out);
    }
    return x;
}

template <typename T>
int Dispatch(T* px, int c, bool bgr, const int32_t* dist, int width, const double* factor, int last,
             int maxValue) {
    if (c == 3)
        return bgr ? Row<T, 3, true>(px, dist, width, factor, last, maxValue)
                   : Row<T, 3, false>(px, dist, width, factor, last, maxValue);
    if (c == 4)
        return bgr ? Row<T, 4, true>(px, dist, width, factor, last, maxValue)
                   : Row<T, 4, false>(px, dist, width, factor, last, maxValue);
    // Grey ends up here with no pixels done, which leaves the whole row to the caller's plain
    // loop.
    return 0;
}

}  // namespace

int VignetRowAvx2(uint16_t* px, int c, bool bgr, const int32_t* dist, int width,
                  const double* factor, int last, int maxValue) {
    return Dispatch(px, c, bgr, dist, width, factor, last, maxValue);
}

int VignetRowAvx2(uint8_t* px, int c, bool bgr, const int32_t* dist, int width,
                  const double* factor, int last, int maxValue) {
    return Dispatch(px, c, bgr, dist, width, factor, last, maxValue);
}

}  // namespace vandrel
