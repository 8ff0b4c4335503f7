#include <immintrin.h>

#include "isp/filter/usm_blur_avx2.h"

namespace vandrel {

namespace {

constexpr uint32_t kHalf = 1u << (kBlurWeightBits - 1);

// Scalar form for the samples after the last whole vector; same formula.
template <typename T>
void TailTaps(const BlurKernel& k, const T* const* taps, T* dst, size_t begin, size_t count) {
    const int n = 2 * k.radius + 1;
    for (size_t i = begin; i < count; ++i) {
        uint32_t sum = 0;
        for (int t = 0; t < n; ++t) sum += k.weight[t] * taps[t][i];
        dst[i] = static_cast<T>((sum + kHalf) >> kBlurWeightBits);
    }
}

// The radius is a template argument so that the tap loops unroll completely
// and the tap pointers stay in registers.
//
// Samples are biased by -32768 into signed 16 bits so that two taps go through
// one multiply-add; the bias comes back as the constant 32768 * (sum of the
// weights) = 2^30. Integer sums make the result exact.
template <int H>
void Taps16(const BlurKernel& k, const uint16_t* const* taps, uint16_t* dst, size_t count) {
    constexpr int n = 2 * H + 1;
    constexpr int pairs = (n + 1) / 2;
    const uint16_t* p[n + 1];
    for (int t = 0; t < n; ++t) p[t] = taps[t];
    p[n] = taps[n - 1];  // partner of the odd last tap, with weight 0
    __m256i pairWeights[pairs];
    for (int t = 0; t < n; t += 2) {
        const uint32_t w1 = t + 1 < n ? k.weight[t + 1] : 0;
        pairWeights[t / 2] = _mm256_set1_epi32(static_cast<int>(k.weight[t] | (w1 << 16)));
    }
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i start = _mm256_set1_epi32(static_cast<int>((1u << 30) + kHalf));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i lo = start;
        __m256i hi = start;
#pragma GCC unroll 11
        for (int t = 0; t < n; t += 2) {
            const __m256i x = _mm256_xor_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p[t] + i)), bias);
            const __m256i y = _mm256_xor_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p[t + 1] + i)), bias);
            lo = _mm256_add_epi32(
                lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), pairWeights[t / 2]));
            hi = _mm256_add_epi32(
                hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), pairWeights[t / 2]));
        }
        lo = _mm256_srli_epi32(lo, kBlurWeightBits);
        hi = _mm256_srli_epi32(hi, kBlurWeightBits);
        // unpack/pack work within 128-bit lanes alike, so the order is kept.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi32(lo, hi));
    }
    TailTaps(k, taps, dst, i, count);
}

// 16 folded terms (in 16-bit lanes) of a symmetric pair of taps.
struct Words {
    __m256i a;  // samples 0-7 and 16-23
    __m256i b;  // samples 8-15 and 24-31
};

inline Words Widen(const uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(v, zero), _mm256_unpackhi_epi8(v, zero)};
}

inline void MulAddPair(__m256i x, __m256i y, __m256i w, __m256i& lo, __m256i& hi) {
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), w));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), w));
}

// The kernel is symmetric, so the two taps of equal weight are added first (at
// most 510, exact in 16 bits); the folded terms then go two at a time through
// one multiply-add (the Q15 weights fit 16 signed bits, the largest being 0.5).
// Integer sums make the regrouping exact.
template <int H>
void Taps8(const BlurKernel& k, const uint8_t* const* taps, uint8_t* dst, size_t count) {
    constexpr int n = 2 * H + 1;
    constexpr int terms = H + 1;  // H folded pairs and the centre tap
    constexpr int pairs = (terms + 1) / 2;
    const uint8_t* p[n];
    for (int t = 0; t < n; ++t) p[t] = taps[t];
    __m256i pairWeights[pairs];
    for (int j = 0; j < terms; j += 2) {
        const uint32_t w0 = k.weight[j];
        const uint32_t w1 = j + 1 < terms ? k.weight[j + 1] : 0;
        pairWeights[j / 2] = _mm256_set1_epi32(static_cast<int>(w0 | (w1 << 16)));
    }
    const __m256i half = _mm256_set1_epi32(kHalf);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        Words term[terms + 1];
#pragma GCC unroll 10
        for (int j = 0; j < H; ++j) {
            const Words x = Widen(p[j] + i);
            const Words y = Widen(p[n - 1 - j] + i);
            term[j] = {_mm256_add_epi16(x.a, y.a), _mm256_add_epi16(x.b, y.b)};
        }
        term[H] = Widen(p[H] + i);
        term[terms] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        __m256i aLo = half, aHi = half, bLo = half, bHi = half;
#pragma GCC unroll 6
        for (int j = 0; j < terms; j += 2) {
            MulAddPair(term[j].a, term[j + 1].a, pairWeights[j / 2], aLo, aHi);
            MulAddPair(term[j].b, term[j + 1].b, pairWeights[j / 2], bLo, bHi);
        }
        // Each pack undoes the matching unpack within its 128-bit lane.
        const __m256i a = _mm256_packus_epi32(_mm256_srli_epi32(aLo, kBlurWeightBits),
                                              _mm256_srli_epi32(aHi, kBlurWeightBits));
        const __m256i b = _mm256_packus_epi32(_mm256_srli_epi32(bLo, kBlurWeightBits),
                                              _mm256_srli_epi32(bHi, kBlurWeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(a, b));
    }
    TailTaps(k, taps, dst, i, count);
}

template <typename T>
using TapsFn = void (*)(const BlurKernel&, const T* const*, T*, size_t);

}  // namespace

void BlurTapsAvx2(const BlurKernel& k, const uint16_t* const* taps, uint16_t* dst, size_t count) {
    static constexpr TapsFn<uint16_t> table[kBlurMaxRadius + 1] = {
        nullptr,   Taps16<1>, Taps16<2>, Taps16<3>, Taps16<4>,  Taps16<5>,
        Taps16<6>, Taps16<7>, Taps16<8>, Taps16<9>, Taps16<10>,
    };
    table[k.radius](k, taps, dst, count);
}

void BlurTapsAvx2(const BlurKernel& k, const uint8_t* const* taps, uint8_t* dst, size_t count) {
    static constexpr TapsFn<uint8_t> table[kBlurMaxRadius + 1] = {
        nullptr,  Taps8<1>, Taps8<2>, Taps8<3>, Taps8<4>,  Taps8<5>,
        Taps8<6>, Taps8<7>, Taps8<8>, Taps8<9>, Taps8<10>,
    };
    table[k.radius](k, taps, dst, count);
}

}  // namespace vandrel
