// AVX2 form of the colour stage's matrix cases. Three-sample pixels (and all
// 8-bit ones) go sixteen at a time through 16-bit multiply-adds; the rest
// eight at a time in 32-bit lanes. Samples or coefficients that do not fit
// 16-bit multiplies are split into high and low bytes and the two partial
// sums recombined, so every lane gives exactly the plain form's
// (sum of q x v) >> 14 and clamp without any 32-bit overflow.
#include <immintrin.h>

#include <cstddef>

#include "isp/colour/color_transform_kernels.h"
#include "isp/rgb_bytes_avx2.h"
#include "isp/tone/byte_lut.h"

namespace vandrel {
namespace color_stage {
namespace {

constexpr int kLanes = 8;

// Local helpers rather than std templates or shared inline code: a template
// instantiated here is built for AVX2, and the linker may keep that copy for
// the plain callers too.
inline int64_t Clamp64(int64_t v, int64_t low, int64_t high) {
    return v < low ? low : v > high ? high : v;
}
inline uint32_t Min32(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

// The tone LUT over samples 0, 1, 2 of each pixel of one row; values are at
// most max, inside the LUT.
template <typename Sample>
void RowThroughLut(const Sample* lut, Sample* px, uint32_t width, uint32_t spp) {
    for (uint32_t x = 0; x < width; ++x, px += spp) {
        const Sample a = lut[px[0]];
        const Sample b = lut[px[1]];
        const Sample c = lut[px[2]];
        px[0] = a;
        px[1] = b;
        px[2] = c;
    }
}

template <typename Sample>
uint32_t TopValue(uint8_t bitDepth) {
    return (sizeof(Sample) == 1 ? 0xFFu : 0xFFFFu) >> (8 * sizeof(Sample) - bitDepth);
}

// Shuffle mask gathering sample `channel` of eight 3-sample pixels (sample
// size `bytes`) out of 16-byte chunk `chunk` of the run.
__m128i GatherMask(int chunk, int channel, int bytes) {
    alignas(16) uint8_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = 0x80;
    for (int j = 0; j < kLanes; ++j) {
        const int offset = (3 * j + channel) * bytes;
        if (offset / 16 != chunk) continue;
        for (int b = 0; b < bytes; ++b) m[j * bytes + b] = static_cast<uint8_t>(offset % 16 + b);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// Shuffle mask placing output byte or word n (n = 3j + c, from `first` on) of
// four pixels, taken from a planar source where channel c, pixel j sits at
// element `planarIndex(c, j)`; elements whose source is another register stay 0.
template <typename PlanarIndex>
__m128i ScatterMask(int first, int count, int bytes, PlanarIndex planarIndex) {
    alignas(16) uint8_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = 0x80;
    for (int n = first; n < first + count; ++n) {
        const int element = planarIndex(n % 3, n / 3);
        if (element < 0) continue;
        for (int b = 0; b < bytes; ++b)
            m[(n - first) * bytes + b] = static_cast<uint8_t>(element * bytes + b);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// Samples 0, 1, 2 of eight pixels, planar, in 32-bit lanes.
struct Planar {
    __m256i s[3];
};

// How the 32-bit lane sums are formed; each gives exactly (sum of q x v) >> 14.
enum class Arithmetic {
    kPairs,       // samples and coefficients fit 16 bits: one multiply-add per pair
    kTriple,      // samples fit 16 bits, coefficients split in two halves that fit
    kSplitQ,      // samples fit 16 bits, coefficients split into high and low bytes
    kSplitV,      // coefficients fit 16 bits, samples split into high and low bytes
    kWide,        // any coefficient, every sum fits 32 bits: 32-bit multiplies
    kSplitVWide,  // any coefficient: samples split, 32-bit multiplies
};

// The matrix in sample positions: coefficient for output position P and input
// position I (the byte order only moves red and blue).
struct Coefficients {
    int32_t c[9];
    __m256i pair01[3], single2[3];          // (c[P][0], c[P][1]) and (c[P][2], 0) as 16-bit pairs
    __m256i pair01High[3], single2High[3];  // kSplitQ: the coefficients >> 8
    __m256i pair01Low[3], single2Low[3];    // kSplitQ: the low bytes
    // kTriple: each coefficient split into two halves a + b that fit 16 bits,
    // against the sample pairs (0, 1), (1, 2), (2, 0): (a0, a1), (b1, a2), (b2, b0).
    __m256i triple01[3], triple12[3], triple20[3];
    __m256i wide[9];  // kWide, kSplitVWide
    __m256i max;
};

inline __m256i PairOf(int32_t a, int32_t b) {
    return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(b) << 16) |
                                                  (static_cast<uint32_t>(a) & 0xFFFF)));
}

Coefficients Prepare(const int32_t* q14, bool bgr, uint32_t max) {
    Coefficients k;
    const auto channel = [bgr](int position) { return bgr ? 2 - position : position; };
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) k.c[3 * out + in] = q14[3 * channel(out) + channel(in)];
    }
    for (int out = 0; out < 3; ++out) {
        const int32_t* c = k.c + 3 * out;
        k.pair01[out] = PairOf(c[0], c[1]);
        k.single2[out] = PairOf(c[2], 0);
        k.pair01High[out] = PairOf(c[0] >> 8, c[1] >> 8);
        k.single2High[out] = PairOf(c[2] >> 8, 0);
        k.pair01Low[out] = PairOf(c[0] & 0xFF, c[1] & 0xFF);
        k.single2Low[out] = PairOf(c[2] & 0xFF, 0);
        int32_t a[3], b[3];
        for (int in = 0; in < 3; ++in) {
            a[in] = c[in] / 2;
            b[in] = c[in] - a[in];
        }
        k.triple01[out] = PairOf(a[0], a[1]);
        k.triple12[out] = PairOf(b[1], a[2]);
        k.triple20[out] = PairOf(b[2], b[0]);
    }
    for (int i = 0; i < 9; ++i) k.wide[i] = _mm256_set1_epi32(k.c[i]);
    k.max = _mm256_set1_epi32(static_cast<int32_t>(max));
    return k;
}

bool CoefficientsFit16(const Coefficients& k) {
    for (int32_t c : k.c) {
        if (c < -32768 || c > 32767) return false;
    }
    return true;
}

// Both halves of every coefficient fit 16 bits (kTriple).
bool CoefficientsFitTwo16(const Coefficients& k) {
    for (int32_t c : k.c) {
        if (c < -65534 || c > 65534) return false;
    }
    return true;
}

// (256 high + low) >> 14 without forming the 256 high product.
inline __m256i Recombine(__m256i high, __m256i low) {
    const __m256i carry = _mm256_slli_epi32(_mm256_and_si256(high, _mm256_set1_epi32(63)), 8);
    return _mm256_add_epi32(_mm256_srai_epi32(high, 6),
                            _mm256_srai_epi32(_mm256_add_epi32(carry, low), 14));
}

inline __m256i MaddSum(__m256i pair01, __m256i single2, __m256i c01, __m256i c2) {
    return _mm256_add_epi32(_mm256_madd_epi16(pair01, c01), _mm256_madd_epi16(single2, c2));
}

template <Arithmetic kMode>
inline Planar Multiply(const Coefficients& k, const Planar& samples) {
    Planar in;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        in.s[i] = _mm256_min_epi32(samples.s[i], k.max);  // as the plain form reads them
    Planar out;
    if constexpr (kMode == Arithmetic::kWide) {
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            __m256i sum = _mm256_mullo_epi32(in.s[0], k.wide[3 * p]);
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(in.s[1], k.wide[3 * p + 1]));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(in.s[2], k.wide[3 * p + 2]));
            out.s[p] = _mm256_srai_epi32(sum, 14);
        }
    } else if constexpr (kMode == Arithmetic::kSplitVWide) {
        const __m256i low = _mm256_set1_epi32(0xFF);
        __m256i vh[3], vl[3];
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) {
            vh[i] = _mm256_srli_epi32(in.s[i], 8);
            vl[i] = _mm256_and_si256(in.s[i], low);
        }
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            __m256i h = _mm256_mullo_epi32(vh[0], k.wide[3 * p]);
            __m256i l = _mm256_mullo_epi32(vl[0], k.wide[3 * p]);
#pragma GCC unroll 3
            for (int i = 1; i < 3; ++i) {
                h = _mm256_add_epi32(h, _mm256_mullo_epi32(vh[i], k.wide[3 * p + i]));
                l = _mm256_add_epi32(l, _mm256_mullo_epi32(vl[i], k.wide[3 * p + i]));
            }
            out.s[p] = Recombine(h, l);
        }
    } else if constexpr (kMode == Arithmetic::kTriple) {
        const __m256i p01 = _mm256_or_si256(in.s[0], _mm256_slli_epi32(in.s[1], 16));
        const __m256i p12 = _mm256_or_si256(in.s[1], _mm256_slli_epi32(in.s[2], 16));
        const __m256i p20 = _mm256_or_si256(in.s[2], _mm256_slli_epi32(in.s[0], 16));
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            const __m256i sum = _mm256_add_epi32(MaddSum(p01, p12, k.triple01[p], k.triple12[p]),
                                                 _mm256_madd_epi16(p20, k.triple20[p]));
            out.s[p] = _mm256_srai_epi32(sum, 14);
        }
    } else {
        const __m256i pair01 = _mm256_or_si256(in.s[0], _mm256_slli_epi32(in.s[1], 16));
        const __m256i single2 = in.s[2];
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            if constexpr (kMode == Arithmetic::kPairs) {
                out.s[p] =
                    _mm256_srai_epi32(MaddSum(pair01, single2, k.pair01[p], k.single2[p]), 14);
            } else if constexpr (kMode == Arithmetic::kSplitQ) {
                const __m256i h = MaddSum(pair01, single2, k.pair01High[p], k.single2High[p]);
                const __m256i l = MaddSum(pair01, single2, k.pair01Low[p], k.single2Low[p]);
                out.s[p] = Recombine(h, l);
            } else {
                const __m256i h = MaddSum(_mm256_srli_epi16(pair01, 8),
                                          _mm256_srli_epi32(single2, 8), k.pair01[p], k.single2[p]);
                const __m256i l = MaddSum(_mm256_and_si256(pair01, _mm256_set1_epi32(0x00FF00FF)),
                                          _mm256_and_si256(single2, _mm256_set1_epi32(0xFF)),
                                          k.pair01[p], k.single2[p]);
                out.s[p] = Recombine(h, l);
            }
        }
    }
#pragma GCC unroll 3
    for (int p = 0; p < 3; ++p) {
        out.s[p] = _mm256_min_epi32(_mm256_max_epi32(out.s[p], _mm256_setzero_si256()), k.max);
    }
    return out;
}

// The plain form for one pixel (row tails).
template <typename Sample>
inline void PixelPlain(const int32_t* q, uint32_t max, bool bgr, Sample* px) {
    const int64_t r = Min32(px[bgr ? 2 : 0], max);
    const int64_t g = Min32(px[1], max);
    const int64_t b = Min32(px[bgr ? 0 : 2], max);
    uint32_t out[3];
    for (int row = 0; row < 3; ++row) {
        const int64_t s = (r * q[3 * row] + g * q[3 * row + 1] + b * q[3 * row + 2]) >> 14;
        out[row] = static_cast<uint32_t>(Clamp64(s, 0, max));
    }
    const uint32_t values[3] = {out[bgr ? 2 : 0], out[1], out[bgr ? 0 : 2]};
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) px[k] = static_cast<Sample>(values[k]);
}

// --- 8-bit samples: sixteen pixels at a time in 16-bit lanes -------------

using rgb_bytes::ByteMasks;
using rgb_bytes::BytePlanar;
using rgb_bytes::kBytePixels;
using rgb_bytes::LoadByte3;
using rgb_bytes::LoadByte4;
using rgb_bytes::StoreByte3;
using rgb_bytes::StoreByte4;

// Matrix values of sixteen 8-bit pixels; the two saturating packs clamp to 0..255.
template <Arithmetic kMode>
inline BytePlanar MultiplyBytes(const Coefficients& k, const BytePlanar& in) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s0 = _mm256_cvtepu8_epi16(in.s[0]);
    const __m256i s1 = _mm256_cvtepu8_epi16(in.s[1]);
    const __m256i s2 = _mm256_cvtepu8_epi16(in.s[2]);
    const __m256i pairsLo = _mm256_unpacklo_epi16(s0, s1);
    const __m256i pairsHi = _mm256_unpackhi_epi16(s0, s1);
    const __m256i singleLo = _mm256_unpacklo_epi16(s2, zero);
    const __m256i singleHi = _mm256_unpackhi_epi16(s2, zero);
    __m256i words[3];
#pragma GCC unroll 3
    for (int p = 0; p < 3; ++p) {
        __m256i lo, hi;
        if constexpr (kMode == Arithmetic::kPairs) {
            lo = _mm256_srai_epi32(MaddSum(pairsLo, singleLo, k.pair01[p], k.single2[p]), 14);
            hi = _mm256_srai_epi32(MaddSum(pairsHi, singleHi, k.pair01[p], k.single2[p]), 14);
        } else {
            lo = Recombine(MaddSum(pairsLo, singleLo, k.pair01High[p], k.single2High[p]),
                           MaddSum(pairsLo, singleLo, k.pair01Low[p], k.single2Low[p]));
            hi = Recombine(MaddSum(pairsHi, singleHi, k.pair01High[p], k.single2High[p]),
                           MaddSum(pairsHi, singleHi, k.pair01Low[p], k.single2Low[p]));
        }
        words[p] = _mm256_packus_epi32(lo, hi);  // pixel order restored: unpack and pack pair up
    }
    const __m256i b01 = _mm256_permute4x64_epi64(_mm256_packus_epi16(words[0], words[1]), 0xD8);
    const __m256i b22 = _mm256_permute4x64_epi64(_mm256_packus_epi16(words[2], words[2]), 0xD8);
    BytePlanar out;
    out.s[0] = _mm256_castsi256_si128(b01);
    out.s[1] = _mm256_extracti128_si256(b01, 1);
    out.s[2] = _mm256_castsi256_si128(b22);
    out.keep = in.keep;
    return out;
}

template <Arithmetic kMode, bool kFour>
void ByteRows(const ColorTransformParamsByte& p, const Coefficients& k, bool bgr, uint32_t width,
              uint32_t rows, uint8_t* buffer, size_t pitch) {
    const ByteMasks m;
    const uint32_t spp = kFour ? 4 : 3;
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* const row = buffer + y * pitch;
        uint8_t* px = row;
        uint32_t x = 0;
        for (; x + kBytePixels <= width; x += kBytePixels, px += kBytePixels * spp) {
            if constexpr (kFour) {
                StoreByte4(m, MultiplyBytes<kMode>(k, LoadByte4(m, px)), px);
            } else {
                StoreByte3(m, MultiplyBytes<kMode>(k, LoadByte3(m, px)), px);
            }
        }
        for (; x < width; ++x, px += spp) PixelPlain(p.matrixQ14, 255, bgr, px);
        if (p.toneLut) byte_lut::MapBytesVector(p.toneLut, row, size_t{width} * spp, kFour);
    }
}

// Three-sample 8-bit pixels, eight per step without a planar form: a byte
// shuffle widens the samples of four pixels (one 128-bit lane) straight into
// the 16-bit pairs the multiply-adds take, and another packs the results back.
struct Byte3Masks {
    // [shifted]: the lane's pixels start 4 bytes into its 16 loaded bytes
    // (the last lane of a run, loaded 4 bytes early so as not to read past it).
    __m256i pair01[2], pair12[2], pair20[2], single2[2];
    __m256i interleave;  // bytes o0 x4, o1 x4, o2 x4 of a lane to pixel order
    __m256i compact;     // the two lanes' 12 bytes to 24 contiguous bytes
    Byte3Masks() {
        for (int shifted = 0; shifted < 2; ++shifted) {
            pair01[shifted] = Lanes(PairMask(0, 1, 0), PairMask(0, 1, shifted ? 4 : 0));
            pair12[shifted] = Lanes(PairMask(1, 2, 0), PairMask(1, 2, shifted ? 4 : 0));
            pair20[shifted] = Lanes(PairMask(2, 0, 0), PairMask(2, 0, shifted ? 4 : 0));
            single2[shifted] = Lanes(PairMask(2, -1, 0), PairMask(2, -1, shifted ? 4 : 0));
        }
        alignas(16) uint8_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = 0x80;
        for (int j = 0; j < 4; ++j) {
            for (int c = 0; c < 3; ++c) m[3 * j + c] = static_cast<uint8_t>(4 * c + j);
        }
        const __m128i half = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
        interleave = _mm256_broadcastsi128_si256(half);
        compact = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    }
    static __m256i Lanes(__m128i low, __m128i high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    // Dword j = words (sample `first`, sample `second`) of pixel j (second < 0: 0).
    static __m128i PairMask(int first, int second, int offset) {
        alignas(16) uint8_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = 0x80;
        for (int j = 0; j < 4; ++j) {
            m[4 * j] = static_cast<uint8_t>(offset + 3 * j + first);
            if (second >= 0) m[4 * j + 2] = static_cast<uint8_t>(offset + 3 * j + second);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    }
};

// Matrix values of eight pixels whose lanes were loaded as `v`, packed to 24
// bytes in pixel order (low 24 bytes of the result). The pack saturations
// clamp to 0..255: sums >> 14 stay within 16 bits for coefficients Covered
// admits.
template <Arithmetic kMode>
inline __m256i MultiplyByte3(const Byte3Masks& m, const Coefficients& k, __m256i v, int shifted) {
    const __m256i p01 = _mm256_shuffle_epi8(v, m.pair01[shifted]);
    __m256i out[3];
    if constexpr (kMode == Arithmetic::kPairs) {
        const __m256i s2 = _mm256_shuffle_epi8(v, m.single2[shifted]);
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p)
            out[p] = _mm256_srai_epi32(MaddSum(p01, s2, k.pair01[p], k.single2[p]), 14);
    } else {
        const __m256i p12 = _mm256_shuffle_epi8(v, m.pair12[shifted]);
        const __m256i p20 = _mm256_shuffle_epi8(v, m.pair20[shifted]);
#pragma GCC unroll 3
        for (int p = 0; p < 3; ++p) {
            const __m256i sum = _mm256_add_epi32(MaddSum(p01, p12, k.triple01[p], k.triple12[p]),
                                                 _mm256_madd_epi16(p20, k.triple20[p]));
            out[p] = _mm256_srai_epi32(sum, 14);
        }
    }
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packs_epi32(out[0], out[1]), _mm256_packs_epi32(out[2], out[2]));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, m.interleave), m.compact);
}

inline __m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high),
                               reinterpret_cast<const __m128i*>(low));
}

// Sixteen pixels per step: both groups of eight are loaded before either is
// stored, and the first group's 32-byte store spills only into the second's.
template <Arithmetic kMode>
void Byte3Rows(const ColorTransformParamsByte& p, const Coefficients& k, bool bgr, uint32_t width,
               uint32_t rows, uint8_t* buffer, size_t pitch) {
    const Byte3Masks m;
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* const row = buffer + y * pitch;
        uint8_t* px = row;
        uint32_t x = 0;
        for (; x + 16 <= width; x += 16, px += 48) {
            const __m256i a = LoadLanes(px, px + 12);
            const __m256i b = LoadLanes(px + 24, px + 32);  // pixels 12-15 at byte 4
            const __m256i outA = MultiplyByte3<kMode>(m, k, a, 0);
            const __m256i outB = MultiplyByte3<kMode>(m, k, b, 1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), outA);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 24), _mm256_castsi256_si128(outB));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 40),
                             _mm256_extracti128_si256(outB, 1));
        }
        for (; x < width; ++x, px += 3) PixelPlain(p.matrixQ14, 255, bgr, px);
        if (p.toneLut) byte_lut::MapBytesVector(p.toneLut, row, size_t{width} * 3, false);
    }
}

// --- 16-bit samples --------------------------------------------------------

struct UshortMasks3 {
    __m128i gather[3][3];  // [chunk][channel]
    __m128i scatterFirstRG, scatterFirstB, scatterLastRG, scatterLastB;
    UshortMasks3() {
        for (int chunk = 0; chunk < 3; ++chunk) {
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) gather[chunk][c] = GatherMask(chunk, c, 2);
        }
        // Sources of four pixels: s0 at words 0-3 and s1 at words 4-7 of one
        // register, s2 at words 0-3 of another.
        const auto fromRG = [](int c, int j) { return c < 2 ? 4 * c + j : -1; };
        const auto fromB = [](int c, int j) { return c == 2 ? j : -1; };
        scatterFirstRG = ScatterMask(0, 8, 2, fromRG);
        scatterFirstB = ScatterMask(0, 8, 2, fromB);
        scatterLastRG = ScatterMask(8, 4, 2, fromRG);
        scatterLastB = ScatterMask(8, 4, 2, fromB);
    }
};

inline Planar LoadUshort3(const UshortMasks3& m, const uint16_t* px) {
    __m128i chunk[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        chunk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 8 * i));
    Planar v;
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        __m128i words = _mm_shuffle_epi8(chunk[0], m.gather[0][c]);
        words = _mm_or_si128(words, _mm_shuffle_epi8(chunk[1], m.gather[1][c]));
        words = _mm_or_si128(words, _mm_shuffle_epi8(chunk[2], m.gather[2][c]));
        v.s[c] = _mm256_cvtepu16_epi32(words);
    }
    return v;
}

inline void StoreUshort3Half(const UshortMasks3& m, __m128i rg, __m128i b, uint16_t* px) {
    const __m128i first =
        _mm_or_si128(_mm_shuffle_epi8(rg, m.scatterFirstRG), _mm_shuffle_epi8(b, m.scatterFirstB));
    const __m128i last =
        _mm_or_si128(_mm_shuffle_epi8(rg, m.scatterLastRG), _mm_shuffle_epi8(b, m.scatterLastB));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 8), last);
}

inline void StoreUshort3(const UshortMasks3& m, const Planar& v, uint16_t* px) {
    const __m256i s01 = _mm256_packus_epi32(v.s[0], v.s[1]);  // halves: s0 x4, s1 x4
    const __m256i s22 = _mm256_packus_epi32(v.s[2], v.s[2]);
    StoreUshort3Half(m, _mm256_castsi256_si128(s01), _mm256_castsi256_si128(s22), px);
    StoreUshort3Half(m, _mm256_extracti128_si256(s01, 1), _mm256_extracti128_si256(s22, 1),
                     px + 12);
}

// Sixteen 3-sample 16-bit pixels, two groups of eight, one per 128-bit lane.
struct UshortWideMasks {
    __m256i gather[3][3];  // [chunk][channel]
    __m256i firstRG, firstB, lastRG, lastB;
    explicit UshortWideMasks(const UshortMasks3& m) {
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int c = 0; c < 3; ++c)
                gather[chunk][c] = _mm256_broadcastsi128_si256(m.gather[chunk][c]);
        }
        firstRG = _mm256_broadcastsi128_si256(m.scatterFirstRG);
        firstB = _mm256_broadcastsi128_si256(m.scatterFirstB);
        lastRG = _mm256_broadcastsi128_si256(m.scatterLastRG);
        lastB = _mm256_broadcastsi128_si256(m.scatterLastB);
    }
};

// Words of samples 0, 1, 2: lane 0 pixels 0-7, lane 1 pixels 8-15.
inline void GatherUshort3x16(const UshortWideMasks& m, const uint16_t* px, __m256i* words) {
    __m256i chunk[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        chunk[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(px + 24 + 8 * i),
                                       reinterpret_cast<const __m128i*>(px + 8 * i));
    }
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        words[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(chunk[0], m.gather[0][c]),
                                                   _mm256_shuffle_epi8(chunk[1], m.gather[1][c])),
                                   _mm256_shuffle_epi8(chunk[2], m.gather[2][c]));
    }
}

// Four pixels per lane from (s0 x4, s1 x4) and (s2 x4) registers; lane 1
// goes 24 samples further.
inline void StoreUshort3Quarter(const UshortWideMasks& m, __m256i rg, __m256i b, uint16_t* px) {
    const __m256i first =
        _mm256_or_si256(_mm256_shuffle_epi8(rg, m.firstRG), _mm256_shuffle_epi8(b, m.firstB));
    const __m256i last =
        _mm256_or_si256(_mm256_shuffle_epi8(rg, m.lastRG), _mm256_shuffle_epi8(b, m.lastB));
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(px + 24), reinterpret_cast<__m128i*>(px),
                         first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 8), _mm256_castsi256_si128(last));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(px + 32), _mm256_extracti128_si256(last, 1));
}

// Sixteen 3-sample 16-bit pixels in 16-bit lanes, samples first limited to
// the top value as the plain form reads them. kPairs: samples and
// coefficients fit 16-bit multiply-adds and every sum fits 32 bits; kSplitV:
// samples split into high and low bytes.
template <Arithmetic kMode>
void UshortRows3(const ColorTransformParamsUshort& p, const Coefficients& k, bool bgr,
                 uint32_t width, uint32_t rows, uint16_t* buffer, size_t pitch) {
    const UshortWideMasks m{UshortMasks3{}};
    const uint32_t max = TopValue<uint16_t>(p.bitDepth);
    const __m256i max16 = _mm256_set1_epi16(static_cast<int16_t>(max));
    const __m256i lowByte = _mm256_set1_epi16(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    for (uint32_t y = 0; y < rows; ++y) {
        uint16_t* const row = buffer + y * pitch;
        uint16_t* px = row;
        uint32_t x = 0;
        for (; x + 16 <= width; x += 16, px += 48) {
            __m256i v[3];
            GatherUshort3x16(m, px, v);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) v[c] = _mm256_min_epu16(v[c], max16);
            __m256i w[3];
            if constexpr (kMode == Arithmetic::kPairs) {
                const __m256i pairsLo = _mm256_unpacklo_epi16(v[0], v[1]);
                const __m256i pairsHi = _mm256_unpackhi_epi16(v[0], v[1]);
                const __m256i singleLo = _mm256_unpacklo_epi16(v[2], zero);
                const __m256i singleHi = _mm256_unpackhi_epi16(v[2], zero);
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    const __m256i lo = _mm256_srai_epi32(
                        MaddSum(pairsLo, singleLo, k.pair01[c], k.single2[c]), 14);
                    const __m256i hi = _mm256_srai_epi32(
                        MaddSum(pairsHi, singleHi, k.pair01[c], k.single2[c]), 14);
                    w[c] = _mm256_min_epu16(_mm256_packus_epi32(lo, hi), max16);
                }
            } else if constexpr (kMode == Arithmetic::kTriple) {
                __m256i pairs[3][2];  // (0, 1), (1, 2), (2, 0); pixels low and high
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    pairs[c][0] = _mm256_unpacklo_epi16(v[c], v[(c + 1) % 3]);
                    pairs[c][1] = _mm256_unpackhi_epi16(v[c], v[(c + 1) % 3]);
                }
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    __m256i half[2];
#pragma GCC unroll 2
                    for (int h = 0; h < 2; ++h) {
                        const __m256i sum = _mm256_add_epi32(
                            MaddSum(pairs[0][h], pairs[1][h], k.triple01[c], k.triple12[c]),
                            _mm256_madd_epi16(pairs[2][h], k.triple20[c]));
                        half[h] = _mm256_srai_epi32(sum, 14);
                    }
                    w[c] = _mm256_min_epu16(_mm256_packus_epi32(half[0], half[1]), max16);
                }
            } else {
                __m256i vh[3], vl[3];
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    vh[c] = _mm256_srli_epi16(v[c], 8);
                    vl[c] = _mm256_and_si256(v[c], lowByte);
                }
                const __m256i hPairsLo = _mm256_unpacklo_epi16(vh[0], vh[1]);
                const __m256i hPairsHi = _mm256_unpackhi_epi16(vh[0], vh[1]);
                const __m256i hSingleLo = _mm256_unpacklo_epi16(vh[2], zero);
                const __m256i hSingleHi = _mm256_unpackhi_epi16(vh[2], zero);
                const __m256i lPairsLo = _mm256_unpacklo_epi16(vl[0], vl[1]);
                const __m256i lPairsHi = _mm256_unpackhi_epi16(vl[0], vl[1]);
                const __m256i lSingleLo = _mm256_unpacklo_epi16(vl[2], zero);
                const __m256i lSingleHi = _mm256_unpackhi_epi16(vl[2], zero);
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    const __m256i lo =
                        Recombine(MaddSum(hPairsLo, hSingleLo, k.pair01[c], k.single2[c]),
                                  MaddSum(lPairsLo, lSingleLo, k.pair01[c], k.single2[c]));
                    const __m256i hi =
                        Recombine(MaddSum(hPairsHi, hSingleHi, k.pair01[c], k.single2[c]),
                                  MaddSum(lPairsHi, lSingleHi, k.pair01[c], k.single2[c]));
                    w[c] = _mm256_min_epu16(_mm256_packus_epi32(lo, hi), max16);
                }
            }
            // Lanes hold pixels 0-7 and 8-15: quarters 0-3 / 8-11, then 4-7 / 12-15.
            StoreUshort3Quarter(m, _mm256_unpacklo_epi64(w[0], w[1]), w[2], px);
            StoreUshort3Quarter(m, _mm256_unpackhi_epi64(w[0], w[1]), _mm256_srli_si256(w[2], 8),
                                px + 12);
        }
        for (; x < width; ++x, px += 3) PixelPlain(p.matrixQ14, max, bgr, px);
        if (p.toneLut) RowThroughLut(p.toneLut, row, width, 3);
    }
}

// Four-sample 16-bit pixels: dword 0 of a pixel holds samples 0 and 1,
// dword 1 samples 2 and 3.
inline Planar LoadUshort4(const uint16_t* px, __m256i& pairs01, __m256i& pairs23) {
    const __m256i byPair = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px)), byPair);
    const __m256i b = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 16)), byPair);
    pairs01 = _mm256_permute2x128_si256(a, b, 0x20);
    pairs23 = _mm256_permute2x128_si256(a, b, 0x31);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    Planar v;
    v.s[0] = _mm256_and_si256(pairs01, low);
    v.s[1] = _mm256_srli_epi32(pairs01, 16);
    v.s[2] = _mm256_and_si256(pairs23, low);
    return v;
}

inline void StoreUshort4(const Planar& v, __m256i pairs23, uint16_t* px) {
    const __m256i out01 = _mm256_or_si256(v.s[0], _mm256_slli_epi32(v.s[1], 16));
    const __m256i out23 =
        _mm256_or_si256(v.s[2], _mm256_andnot_si256(_mm256_set1_epi32(0xFFFF), pairs23));
    const __m256i byPixel = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i a =
        _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(out01, out23, 0x20), byPixel);
    const __m256i b =
        _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(out01, out23, 0x31), byPixel);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 16), b);
}

// Coefficients as CalcHsbMatrix limits them; anything wider goes to the plain form.
bool Covered(const int32_t* q14, uint32_t spp) {
    if (spp != 3 && spp != 4) return false;
    for (int i = 0; i < 9; ++i) {
        if (q14[i] < -(1 << 19) || q14[i] > (1 << 19)) return false;
    }
    return true;
}

// Runs the block loop: `load` and `store` move eight pixels.
template <Arithmetic kMode, typename Sample, typename Load, typename Store>
void Rows(const ColorTransformParams<Sample>& p, const Coefficients& k, bool bgr, uint32_t width,
          uint32_t rows, Sample* buffer, size_t pitch, Load load, Store store) {
    const uint32_t max = TopValue<Sample>(p.bitDepth);
    const uint32_t spp = p.samplesPerPixel;
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* const row = buffer + y * pitch;
        Sample* px = row;
        uint32_t x = 0;
        for (; x + kLanes <= width; x += kLanes, px += kLanes * spp) {
            store(Multiply<kMode>(k, load(px)), px);
        }
        for (; x < width; ++x, px += spp) PixelPlain(p.matrixQ14, max, bgr, px);
        if (p.toneLut) RowThroughLut(p.toneLut, row, width, spp);
    }
}

template <typename Sample, typename Load, typename Store>
void RunMode(Arithmetic mode, const ColorTransformParams<Sample>& p, const Coefficients& k,
             bool bgr, uint32_t width, uint32_t rows, Sample* buffer, size_t pitch, Load load,
             Store store) {
    switch (mode) {
        case Arithmetic::kPairs:
            Rows<Arithmetic::kPairs>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
        case Arithmetic::kTriple:
            Rows<Arithmetic::kTriple>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
        case Arithmetic::kSplitQ:
            Rows<Arithmetic::kSplitQ>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
        case Arithmetic::kSplitV:
            Rows<Arithmetic::kSplitV>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
        case Arithmetic::kWide:
            Rows<Arithmetic::kWide>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
        case Arithmetic::kSplitVWide:
            Rows<Arithmetic::kSplitVWide>(p, k, bgr, width, rows, buffer, pitch, load, store);
            break;
    }
}

}  // namespace

bool ColorMatrixRowsByteAvx2(const ColorTransformParamsByte& params, bool bgr, bool tone,
                             uint32_t width, uint32_t rows, uint8_t* buffer, size_t pitch) {
    // The tone LUT runs over each row right after its matrix values, while the
    // row is in L1; matrix values are at most max, inside the LUT.
    auto p = params;
    if (!tone) p.toneLut = nullptr;
    if (!Covered(p.matrixQ14, p.samplesPerPixel)) return false;
    const Coefficients k = Prepare(p.matrixQ14, bgr, 255);
    const bool pairs = CoefficientsFit16(k);
    const bool four = p.samplesPerPixel == 4;
    if (!four && pairs) {
        Byte3Rows<Arithmetic::kPairs>(p, k, bgr, width, rows, buffer, pitch);
    } else if (!four && CoefficientsFitTwo16(k)) {
        Byte3Rows<Arithmetic::kTriple>(p, k, bgr, width, rows, buffer, pitch);
    } else if (pairs) {
        four ? ByteRows<Arithmetic::kPairs, true>(p, k, bgr, width, rows, buffer, pitch)
             : ByteRows<Arithmetic::kPairs, false>(p, k, bgr, width, rows, buffer, pitch);
    } else {
        four ? ByteRows<Arithmetic::kSplitQ, true>(p, k, bgr, width, rows, buffer, pitch)
             : ByteRows<Arithmetic::kSplitQ, false>(p, k, bgr, width, rows, buffer, pitch);
    }
    return true;
}

bool ColorMatrixRowsUshortAvx2(const ColorTransformParamsUshort& params, bool bgr, bool tone,
                               uint32_t width, uint32_t rows, uint16_t* buffer, size_t pitch) {
    // The tone LUT runs over each row right after its matrix values, while the
    // row is in L1; matrix values are at most max, inside the LUT.
    auto p = params;
    if (!tone) p.toneLut = nullptr;
    if (!Covered(p.matrixQ14, p.samplesPerPixel)) return false;
    const uint32_t max = TopValue<uint16_t>(p.bitDepth);
    const Coefficients k = Prepare(p.matrixQ14, bgr, max);
    Arithmetic mode = CoefficientsFit16(k) ? Arithmetic::kSplitV : Arithmetic::kSplitVWide;
    if (mode == Arithmetic::kSplitVWide && MatrixFitsInt32(p.matrixQ14, max))
        mode = Arithmetic::kWide;
    // Samples are read limited to max, so sums are bounded by max; samples of
    // up to 15 bits fit signed 16-bit lanes as they are.
    const bool pairs =
        mode == Arithmetic::kSplitV && max <= 32767 && MatrixFitsInt32(p.matrixQ14, max);
    // Coefficients up to twice the 16-bit range: each split in two halves.
    if (!CoefficientsFit16(k) && CoefficientsFitTwo16(k) && max <= 32767 &&
        MatrixFitsInt32(p.matrixQ14, max))
        mode = Arithmetic::kTriple;
    if (p.samplesPerPixel == 3 && pairs) {
        UshortRows3<Arithmetic::kPairs>(p, k, bgr, width, rows, buffer, pitch);
    } else if (p.samplesPerPixel == 3 && mode == Arithmetic::kTriple) {
        UshortRows3<Arithmetic::kTriple>(p, k, bgr, width, rows, buffer, pitch);
    } else if (p.samplesPerPixel == 3 && mode == Arithmetic::kSplitV) {
        UshortRows3<Arithmetic::kSplitV>(p, k, bgr, width, rows, buffer, pitch);
    } else if (p.samplesPerPixel == 3) {
        const UshortMasks3 m;
        RunMode(
            mode, p, k, bgr, width, rows, buffer, pitch,
            [&](const uint16_t* px) { return LoadUshort3(m, px); },
            [&](const Planar& v, uint16_t* px) { StoreUshort3(m, v, px); });
    } else {
        __m256i pairs01 = _mm256_setzero_si256();
        __m256i pairs23 = _mm256_setzero_si256();
        RunMode(
            mode, p, k, bgr, width, rows, buffer, pitch,
            [&](const uint16_t* px) { return LoadUshort4(px, pairs01, pairs23); },
            [&](const Planar& v, uint16_t* px) { StoreUshort4(v, pairs23, px); });
    }
    return true;
}

}  // namespace color_stage
}  // namespace vandrel
