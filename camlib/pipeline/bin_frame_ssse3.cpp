// One halving step of RGB lanes with byte shuffles: out pixel i = in pixel 2i
// + in pixel 2i + 1, three 16-bit lanes a pixel, in place.
#include <tmmintrin.h>

#include <cstdint>

#include "pipeline/bin_frame_simd.h"

namespace vandrel {
namespace {

// t = in + in shifted by one pixel holds each output pixel at lanes 6p..6p+2
// of its pixel pair p; the shuffles gather those lanes. Output byte d comes
// from t byte 12 (d / 6) + d % 6; one mask per (output vector, t vector).
struct Masks {
    alignas(16) uint8_t bytes[3][6][16];
};

constexpr Masks MakeMasks() {
    Masks m{};
    for (int o = 0; o < 3; ++o)
        for (int v = 0; v < 6; ++v)
            for (int b = 0; b < 16; ++b) {
                const int d = 16 * o + b;
                const int s = 12 * (d / 6) + d % 6;
                m.bytes[o][v][b] = s / 16 == v ? static_cast<uint8_t>(s % 16) : 0x80;
            }
    return m;
}

constexpr Masks kMasks = MakeMasks();

inline __m128i Mask(int o, int v) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[o][v]));
}

}  // namespace

uint32_t HalveRgbSsse3(uint16_t* acc, uint32_t len) {
    uint32_t done = 0;
    // A block reads 51 lanes (the last shifted load reaches 3 lanes beyond
    // its 48) and writes 24.
    for (; done + 51 <= len; done += 48) {
        const uint16_t* in = acc + done;
        __m128i t[6];
        for (int v = 0; v < 6; ++v) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * v));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * v + 3));
            t[v] = _mm_add_epi16(a, b);
        }
        uint16_t* out = acc + done / 2;
        for (int o = 0; o < 3; ++o) {
            // Output vector o draws on t vectors 2o - 1 .. 2o + 2 at most.
            __m128i r = _mm_setzero_si128();
            for (int v = 2 * o > 0 ? 2 * o - 1 : 0; v <= 2 * o + 2 && v < 6; ++v)
                r = _mm_or_si128(r, _mm_shuffle_epi8(t[v], Mask(o, v)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * o), r);
        }
    }
    return done;
}

}  // namespace vandrel

namespace vandrel {
namespace {

// Two RGB pixels' same channels side by side: pair byte 2j + e (e = 0 the
// even pixel, 1 the odd one) of output sample j = 3p + g comes from input
// byte 6p + g + 3e. One mask per (output vector, input vector).
struct PairMasks {
    alignas(16) uint8_t bytes[3][3][16];
};

constexpr PairMasks MakePairMasks() {
    PairMasks m{};
    for (int o = 0; o < 3; ++o)
        for (int v = 0; v < 3; ++v)
            for (int b = 0; b < 16; ++b) {
                const int d = 16 * o + b, j = d / 2, e = d % 2;
                const int s = 6 * (j / 3) + j % 3 + 3 * e;
                m.bytes[o][v][b] = s / 16 == v ? static_cast<uint8_t>(s % 16) : 0x80;
            }
    return m;
}

constexpr PairMasks kPairMasks = MakePairMasks();

inline __m128i Shuffle(__m128i in, int o, int v) {
    return _mm_shuffle_epi8(
        in, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairMasks.bytes[o][v])));
}

// Pair sums of one row's 16 pixels: 24 16-bit sums in three vectors. Output
// vector o draws on input vectors o - 1 .. o + 1.
inline void RowPairSums(const uint8_t* row, __m128i& s0, __m128i& s1, __m128i& s2) {
    const __m128i i0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i i1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
    const __m128i i2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 32));
    const __m128i ones = _mm_set1_epi8(1);
    s0 = _mm_maddubs_epi16(_mm_or_si128(Shuffle(i0, 0, 0), Shuffle(i1, 0, 1)), ones);
    s1 = _mm_maddubs_epi16(
        _mm_or_si128(_mm_or_si128(Shuffle(i0, 1, 0), Shuffle(i1, 1, 1)), Shuffle(i2, 1, 2)), ones);
    s2 = _mm_maddubs_epi16(_mm_or_si128(Shuffle(i1, 2, 1), Shuffle(i2, 2, 2)), ones);
}

template <uint8_t kForm>
inline __m128i FinishSums(__m128i s) {
    if constexpr (kForm == 0x00) return _mm_min_epi16(s, _mm_set1_epi16(255));
    if constexpr (kForm == 0x40) return _mm_and_si128(s, _mm_set1_epi16(0xFF));
    return _mm_srli_epi16(s, 2);
}

template <uint8_t kForm>
uint32_t BinRgb2(const uint8_t* row0, const uint8_t* row1, uint32_t outPixels, uint8_t* out) {
    uint32_t done = 0;
    for (; done + 8 <= outPixels; done += 8) {
        __m128i a0, a1, a2, b0, b1, b2;
        RowPairSums(row0 + 6 * done, a0, a1, a2);
        RowPairSums(row1 + 6 * done, b0, b1, b2);
        const __m128i s0 = FinishSums<kForm>(_mm_add_epi16(a0, b0));
        const __m128i s1 = FinishSums<kForm>(_mm_add_epi16(a1, b1));
        const __m128i s2 = FinishSums<kForm>(_mm_add_epi16(a2, b2));
        // Every input of these 8 pixels has been read: store 24 bytes.
        uint8_t* dst = out + 3 * done;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(s0, s1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm_packus_epi16(s2, s2));
    }
    return done;
}

}  // namespace

// Same-colour pairs (x, x + 2) side by side: within every 4 bytes the middle two change places.
alignas(16) constexpr uint8_t kSameColourPairs[16] = {0, 2,  1, 3,  4,  6,  5,  7,
                                                      8, 10, 9, 11, 12, 14, 13, 15};

template <uint8_t kForm, bool kSameColour>
uint32_t BinRaw2(const uint8_t* row0, const uint8_t* row1, uint32_t outSamples, uint8_t* out) {
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kSameColourPairs));
    auto pairs = [&](const uint8_t* p) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (kSameColour) v = _mm_shuffle_epi8(v, order);
        return _mm_maddubs_epi16(v, ones);
    };
    uint32_t done = 0;
    for (; done + 16 <= outSamples; done += 16) {
        const uint8_t* a = row0 + 2 * done;
        const uint8_t* b = row1 + 2 * done;
        const __m128i lo = FinishSums<kForm>(_mm_add_epi16(pairs(a), pairs(b)));
        const __m128i hi = FinishSums<kForm>(_mm_add_epi16(pairs(a + 16), pairs(b + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(lo, hi));
    }
    return done;
}

uint32_t BinRgb2Ssse3(const uint8_t* row0, const uint8_t* row1, uint32_t outPixels, uint8_t form,
                      uint8_t* out) {
    if (form == 0x00) return BinRgb2<0x00>(row0, row1, outPixels, out);
    if (form == 0x40) return BinRgb2<0x40>(row0, row1, outPixels, out);
    return BinRgb2<0x80>(row0, row1, outPixels, out);
}

uint32_t BinRaw8x2Ssse3(const uint8_t* row0, const uint8_t* row1, uint32_t outSamples, uint8_t form,
                        bool sameColour, uint8_t* out) {
    if (sameColour) {
        if (form == 0x00) return BinRaw2<0x00, true>(row0, row1, outSamples, out);
        if (form == 0x40) return BinRaw2<0x40, true>(row0, row1, outSamples, out);
        return BinRaw2<0x80, true>(row0, row1, outSamples, out);
    }
    if (form == 0x00) return BinRaw2<0x00, false>(row0, row1, outSamples, out);
    if (form == 0x40) return BinRaw2<0x40, false>(row0, row1, outSamples, out);
    return BinRaw2<0x80, false>(row0, row1, outSamples, out);
}

}  // namespace vandrel
