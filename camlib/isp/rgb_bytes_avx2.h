#pragma once
// Sixteen 8-bit pixels of 3 or 4 samples moved between memory and planar
// registers (one register of 16 bytes per sample position). Only for files
// compiled with AVX2 (*_avx2.cpp).
#include <immintrin.h>

#include <cstdint>

namespace vandrel {
namespace rgb_bytes {

constexpr int kBytePixels = 16;

inline __m128i MaskOf(const uint8_t* m) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
}

struct ByteMasks {
    __m128i gather[3][3];  // [chunk][channel]: sample `channel` of 16 pixels from one 16-byte chunk
    __m128i scatter[3][3];  // [chunk][channel]: that chunk's bytes from one planar register
    __m128i group4;         // four 4-byte pixels to sample-major order
    __m128i ungroup4;
    ByteMasks() {
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int c = 0; c < 3; ++c) {
                uint8_t g[16], t[16];
                for (int i = 0; i < 16; ++i) {
                    const int n = 3 * i + c;  // sample n of the run is pixel i's channel c
                    g[i] = n / 16 == chunk ? static_cast<uint8_t>(n % 16) : 0x80;
                    const int m = 16 * chunk + i;  // byte m of the run
                    t[i] = m % 3 == c ? static_cast<uint8_t>(m / 3) : 0x80;
                }
                gather[chunk][c] = MaskOf(g);
                scatter[chunk][c] = MaskOf(t);
            }
        }
        uint8_t g[16], u[16];
        for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < 4; ++j) {
                g[4 * c + j] = static_cast<uint8_t>(4 * j + c);
                u[4 * j + c] = static_cast<uint8_t>(4 * c + j);
            }
        }
        group4 = MaskOf(g);
        ungroup4 = MaskOf(u);
    }
};

// Samples 0, 1, 2 of sixteen pixels, planar, as bytes (16 per register).
struct BytePlanar {
    __m128i s[3];
    __m128i keep;  // sample 3 of four-sample pixels
};

inline BytePlanar LoadByte3(const ByteMasks& m, const uint8_t* px) {
    __m128i chunk[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        chunk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * i));
    BytePlanar v;
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        v.s[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(chunk[0], m.gather[0][c]),
                                           _mm_shuffle_epi8(chunk[1], m.gather[1][c])),
                              _mm_shuffle_epi8(chunk[2], m.gather[2][c]));
    }
    return v;
}

inline void StoreByte3(const ByteMasks& m, const BytePlanar& v, uint8_t* px) {
#pragma GCC unroll 3
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i out =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v.s[0], m.scatter[chunk][0]),
                                      _mm_shuffle_epi8(v.s[1], m.scatter[chunk][1])),
                         _mm_shuffle_epi8(v.s[2], m.scatter[chunk][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 16 * chunk), out);
    }
}

inline BytePlanar LoadByte4(const ByteMasks& m, const uint8_t* px) {
    __m128i x[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        x[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * i)),
                                m.group4);
    }
    const __m128i t0 = _mm_unpacklo_epi32(x[0], x[1]);
    const __m128i t1 = _mm_unpacklo_epi32(x[2], x[3]);
    const __m128i t2 = _mm_unpackhi_epi32(x[0], x[1]);
    const __m128i t3 = _mm_unpackhi_epi32(x[2], x[3]);
    BytePlanar v;
    v.s[0] = _mm_unpacklo_epi64(t0, t1);
    v.s[1] = _mm_unpackhi_epi64(t0, t1);
    v.s[2] = _mm_unpacklo_epi64(t2, t3);
    v.keep = _mm_unpackhi_epi64(t2, t3);
    return v;
}

inline void StoreByte4(const ByteMasks& m, const BytePlanar& v, uint8_t* px) {
    const __m128i t0 = _mm_unpacklo_epi32(v.s[0], v.s[1]);
    const __m128i t1 = _mm_unpacklo_epi32(v.s[2], v.keep);
    const __m128i t2 = _mm_unpackhi_epi32(v.s[0], v.s[1]);
    const __m128i t3 = _mm_unpackhi_epi32(v.s[2], v.keep);
    const __m128i x[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                          _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 16 * i),
                         _mm_shuffle_epi8(x[i], m.ungroup4));
    }
}

}  // namespace rgb_bytes
}  // namespace vandrel
