/*
 * Computes interior rows a whole vector at a time, one column to a lane, and leaves the remaining
 * columns to the portable row code. Interior fixes the channel count and hands Row to the row
 * walker, which calls it once per row with that row's colour layout. Row works out the result for
 * both kinds of site in every lane, blends them by a column mask and stores the three planes as
 * pixels. The Sse and Avx structs offer the same operations, so this arithmetic is written once
 * for both widths.
 */
#pragma once
// The basic demosaic's interior on vectors, for the SSSE3 and AVX2 translation
// units only. Floor averages come exactly from the rounding-up vector averages:
//   (a + b) >> 1         = avg(a, b) - ((a ^ b) & 1)
//   (a + b + c + d) >> 2 = avg(h1, h2) - ((h1 ^ h2) & ~((a ^ b) & (c ^ d)) & 1)
// with h1, h2 the floor halves of a + b and c + d, so no lane needs more bits than
// its sample and full 16-bit data is exact.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/basic/demosaic_basic_rows.h"

namespace vandrel {
namespace demosaic_simd {
namespace {

// Shuffle masks that interleave three 16-byte planes of E-byte elements into 48
// bytes of 3-element pixels: masks[chunk][plane].
template <int E>
struct Interleave3Masks {
    // Aligned because the stores fetch the masks with aligned loads, which fault on other
    // addresses.
    alignas(16) int8_t masks[3][3][16];
};

// Output byte n belongs to element n / E, found in plane element % 3 at position element / 3. With
// E = 2, chunk 1, j = 0: n = 16 and element 8, so plane 2 supplies its byte 4, the low byte of its
// sample 2. The -1 entries have the top bit set, which makes the byte shuffle write zero, so the
// three shuffled planes can simply be ORed.
template <int E>
constexpr Interleave3Masks<E> BuildInterleave3() {
    Interleave3Masks<E> m{};
    for (int chunk = 0; chunk < 3; ++chunk) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int j = 0; j < 16; ++j) {
                const int n = chunk * 16 + j;
                const int element = n / E;
                const int source = (element / 3) * E + n % E;
                m.masks[chunk][plane][j] =
                    element % 3 == plane ? static_cast<int8_t>(source) : int8_t{-1};
            }
        }
    }
    return m;
}

template <int E>
constexpr Interleave3Masks<E> kInterleave3 = BuildInterleave3<E>();

// Writes exactly 48 bytes, 16 pixels of bytes or 8 of 16-bit samples, and nothing beyond the last
// pixel.
template <typename T>
inline void Store3(T* out, __m128i p0, __m128i p1, __m128i p2) {
    const auto& m = kInterleave3<sizeof(T)>.masks;
    for (int chunk = 0; chunk < 3; ++chunk) {
        auto mask = [&](int plane) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(m[chunk][plane]));
        };
        const __m128i bytes =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, mask(0)), _mm_shuffle_epi8(p1, mask(1))),
                         _mm_shuffle_epi8(p2, mask(2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + chunk, bytes);
    }
}

// Four-sample pixels: the fourth sample keeps what the buffer held.
inline void Store4(uint8_t* out, __m128i p0, __m128i p1, __m128i p2) {
    const __m128i zero = _mm_setzero_si128();
    // The fourth byte of a pixel is the top byte of its little-endian 32-bit lane.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i lo01 = _mm_unpacklo_epi8(p0, p1), hi01 = _mm_unpackhi_epi8(p0, p1);
    const __m128i lo2 = _mm_unpacklo_epi8(p2, zero), hi2 = _mm_unpackhi_epi8(p2, zero);
    // Unpacking with zero leaves the fourth sample 0, so the old one can be ORed in.
    const __m128i px[4] = {_mm_unpacklo_epi16(lo01, lo2), _mm_unpackhi_epi16(lo01, lo2),
                           _mm_unpacklo_epi16(hi01, hi2), _mm_unpackhi_epi16(hi01, hi2)};
    __m128i* dst = reinterpret_cast<__m128i*>(out);
    for (int i = 0; i < 4; ++i) {
        // The fourth samples are read and written back, so the buffer must be readable and no
        // other thread may change that channel meanwhile.
        const __m128i old = _mm_loadu_si128(dst + i);
        _mm_storeu_si128(dst + i, _mm_or_si128(_mm_and_si128(old, keep), px[i]));
    }
}

// Eight pixels of four 16-bit samples fill the same 64 bytes; here the fourth sample is the top 16
// bits of each 64-bit lane.
inline void Store4(uint16_t* out, __m128i p0, __m128i p1, __m128i p2) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    const __m128i lo01 = _mm_unpacklo_epi16(p0, p1), hi01 = _mm_unpackhi_epi16(p0, p1);
    const __m128i lo2 = _mm_unpacklo_epi16(p2, zero), hi2 = _mm_unpackhi_epi16(p2, zero);
    const __m128i px[4] = {_mm_unpacklo_epi32(lo01, lo2), _mm_unpackhi_epi32(lo01, lo2),
                           _mm_unpacklo_epi32(hi01, hi2), _mm_unpackhi_epi32(hi01, hi2)};
    __m128i* dst = reinterpret_cast<__m128i*>(out);
    for (int i = 0; i < 4; ++i) {
        const __m128i old = _mm_loadu_si128(dst + i);
        _mm_storeu_si128(dst + i, _mm_or_si128(_mm_and_si128(old, keep), px[i]));
    }
}

template <typename T, int C>
inline void StorePixels(T* out, __m128i p0, __m128i p1, __m128i p2) {
    if constexpr (C == 3) {
        Store3(out, p0, p1, p2);
    } else {
        Store4(out, p0, p1, p2);
    }
}

// 16-byte vectors.
template <typename T>
struct Sse {
    using Reg = __m128i;
    // 16 or 8, even in both cases, so stepping by it keeps even columns in even lanes.
    static constexpr int kPixels = 16 / sizeof(T);
    static Reg Load(const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    // Complements the first operand, ~a & b, so the order of arguments matters.
    static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    // Rounds up: 3 and 4 give 4. Half and Quarter take the excess off again.
    static Reg Avg(Reg a, Reg b) {
        if constexpr (sizeof(T) == 1)
            return _mm_avg_epu8(a, b);
        else
            return _mm_avg_epu16(a, b);
    }
    static Reg Sub(Reg a, Reg b) {
        if constexpr (sizeof(T) == 1)
            return _mm_sub_epi8(a, b);
        else
            return _mm_sub_epi16(a, b);
    }
    static Reg One() {
        if constexpr (sizeof(T) == 1)
            return _mm_set1_epi8(1);
        else
            return _mm_set1_epi16(1);
    }
    static Reg AllOnes() { return _mm_set1_epi32(-1); }
    // Lane 0 is the low end of the register and holds the first column loaded, so these are the
    // even columns only when the load starts at an even one.
    static Reg EvenLanes() {
        if constexpr (sizeof(T) == 1)
            return _mm_set1_epi16(0x00FF);
        else
            return _mm_set1_epi32(0x0000FFFF);
    }
    template <int C>
    static void Store(T* out, Reg p0, Reg p1, Reg p2) {
        StorePixels<T, C>(out, p0, p1, p2);
    }
};

#ifdef __AVX2__
// 32-byte vectors; pixels are stored a 128-bit half at a time.
template <typename T>
struct Avx {
    using Reg = __m256i;
    static constexpr int kPixels = 32 / sizeof(T);
    static Reg Load(const T* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    static Reg Avg(Reg a, Reg b) {
        if constexpr (sizeof(T) == 1)
            return _mm256_avg_epu8(a, b);
        else
            return _mm256_avg_epu16(a, b);
    }
    static Reg Sub(Reg a, Reg b) {
        if constexpr (sizeof(T) == 1)
            return _mm256_sub_epi8(a, b);
        else
            return _mm256_sub_epi16(a, b);
    }
    static Reg One() {
        if constexpr (sizeof(T) == 1)
            return _mm256_set1_epi8(1);
        else
            return _mm256_set1_epi16(1);
    }
    static Reg AllOnes() { return _mm256_set1_epi32(-1); }
    static Reg EvenLanes() {
        if constexpr (sizeof(T) == 1)
            return _mm256_set1_epi16(0x00FF);
        else
            return _mm256_set1_epi32(0x0000FFFF);
    }
    template <int C>
    static void Store(T* out, Reg p0, Reg p1, Reg p2) {
        if constexpr (C == 3) {
            // One 256-bit shuffle serves both halves: each lane builds the same
            // 16-byte chunk of its own half of the pixels.
            const auto& m = kInterleave3<sizeof(T)>.masks;
            auto* first = reinterpret_cast<__m128i*>(out);
            // The low halves hold the first kPixels / 2 pixels. For bytes the second group starts
            // 16 * 3 = 48 bytes on, right behind the first group's three chunks.
            auto* second = reinterpret_cast<__m128i*>(out + (kPixels / 2) * C);
            for (int chunk = 0; chunk < 3; ++chunk) {
                auto mask = [&](int plane) {
                    return _mm256_broadcastsi128_si256(
                        _mm_load_si128(reinterpret_cast<const __m128i*>(m[chunk][plane])));
                };
                const __m256i bytes =
                    _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(p0, mask(0)),
                                                    _mm256_shuffle_epi8(p1, mask(1))),
                                    _mm256_shuffle_epi8(p2, mask(2)));
                _mm_storeu_si128(first + chunk, _mm256_castsi256_si128(bytes));
                _mm_storeu_si128(second + chunk, _mm256_extracti128_si256(bytes, 1));
            }
            return;
        }
        StorePixels<T, C>(out, _mm256_castsi256_si128(p0), _mm256_castsi256_si128(p1),
                          _mm256_castsi256_si128(p2));
        StorePixels<T, C>(out + (kPixels / 2) * C, _mm256_extracti128_si256(p0, 1),
                          _mm256_extracti128_si256(p1, 1), _mm256_extracti128_si256(p2, 1));
    }
};
#endif

// For 3 and 4 the average is 4 and 3 ^ 4 has its low bit set, so the result is 3. The subtraction
// cannot wrap: when the low bits differ, the average is at least 1.
template <class V>
inline typename V::Reg Half(typename V::Reg a, typename V::Reg b, typename V::Reg one) {
    return V::Sub(V::Avg(a, b), V::And(V::Xor(a, b), one));
}

// The bits dropped by the two halves matter only if both pairs dropped one. For 1, 2, 2, 3 the
// halves are 1 and 2 and both pairs are odd, so the rounded-up 2 stays, as 8 >> 2. For 1, 1, 2, 2
// the halves are the same but nothing was dropped, so 2 is lowered to 1, as 6 >> 2.
template <class V>
inline typename V::Reg Quarter(typename V::Reg a, typename V::Reg b, typename V::Reg c,
                               typename V::Reg d, typename V::Reg one) {
    const auto h1 = Half<V>(a, b, one), h2 = Half<V>(c, d, one);
    const auto bothOdd = V::And(V::Xor(a, b), V::Xor(c, d));
    return V::Sub(V::Avg(h1, h2), V::And(V::AndNot(bothOdd, V::Xor(h1, h2)), one));
}

// mask ? a : b, lane by lane.
template <class V>
inline typename V::Reg Select(typename V::Reg mask, typename V::Reg a, typename V::Reg b) {
    return V::Or(V::And(mask, a), V::AndNot(mask, b));
}

// Does one row from column 2 to xEnd - 1. `rowColour` must be 0 or 2, since green takes channel 1
// and the third colour takes what is left.
template <class V, typename T, int C>
inline void Row(const T* up, const T* mid, const T* down, T* out, int xEnd, bool greenFirst,
                int rowColour) {
    using Reg = typename V::Reg;
    const Reg one = V::One();
    const Reg greenLanes = greenFirst ? V::EvenLanes() : V::AndNot(V::EvenLanes(), V::AllOnes());
    int x = 2;
    // Only whole vectors before xEnd are taken, so the load at x + 1 ends at column xEnd at the
    // latest, which is still inside the row. With 16 lanes and width 20, xEnd is 18 and one vector
    // covers columns 2 to 17.
    for (; x + V::kPixels <= xEnd; x += V::kPixels) {
        const Reg l = V::Load(mid + x - 1), c = V::Load(mid + x), r = V::Load(mid + x + 1);
        const Reg ul = V::Load(up + x - 1), u = V::Load(up + x), ur = V::Load(up + x + 1);
        const Reg dl = V::Load(down + x - 1), d = V::Load(down + x), dr = V::Load(down + x + 1);
        // A green site averages its own sample with the upper-left one, which is green too; other
        // sites take the four direct neighbours.
        const Reg green = Select<V>(greenLanes, Half<V>(c, ul, one), Quarter<V>(l, r, u, d, one));
        const Reg rowC = Select<V>(greenLanes, Half<V>(l, r, one), c);
        const Reg other =
            Select<V>(greenLanes, Half<V>(u, d, one), Quarter<V>(ul, ur, dl, dr, one));
        T* px = out + static_cast<size_t>(x) * C;
        if (rowColour == 0) {
            V::template Store<C>(px, rowC, green, other);
        } else {
            V::template Store<C>(px, other, green, rowC);
        }
    }
    // Starts at the x the loop stopped at, still even as the row code requires. It uses the same
    // floor averages, so the results do not depend on where the vectors end.
    demosaic_basic::InteriorRowAny<T, C>(greenFirst, up, mid, down, out, x, xEnd, rowColour);
}

// The walker passes the rows as above, current, below, and Row's parameters must keep that order:
// all three have the same type, so a swap would still compile.
template <class V, typename T>
inline void Interior(const uint8_t* map, int width, int height, const T* raw, T* rowBase,
                     ptrdiff_t rowStep, int channels, int yBegin, int yEnd) {
    if (channels == 4) {
        demosaic_basic::ForInteriorRows(map, width, height, raw, rowBase, rowStep, yBegin, yEnd,
                                        Row<V, T, 4>);
    } else {
        demosaic_basic::ForInteriorRows(map, width, height, raw, rowBase, rowStep, yBegin, yEnd,
                                        Row<V, T, 3>);
    }
}

}  // namespace
}  // namespace demosaic_simd
}  // namespace vandrel
