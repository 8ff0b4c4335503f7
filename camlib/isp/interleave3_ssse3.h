#pragma once
// Interleaves three 16-byte planes into 48 bytes of 3-byte pixels with SSSE3
// byte shuffles (for SSSE3 and AVX2 translation units only).
#include <tmmintrin.h>

#include <cstdint>

namespace vandrel {
namespace interleave3 {
namespace {

struct Masks {
    // masks[chunk][plane]: output bytes of `chunk` taken from `plane`, else -1.
    alignas(16) int8_t masks[3][3][16];
};

constexpr Masks BuildMasks() {
    Masks m{};
    for (int chunk = 0; chunk < 3; ++chunk) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int j = 0; j < 16; ++j) {
                const int n = chunk * 16 + j;
                m.masks[chunk][plane][j] = n % 3 == plane ? static_cast<int8_t>(n / 3) : int8_t{-1};
            }
        }
    }
    return m;
}

constexpr Masks kMasks = BuildMasks();

inline __m128i Mask(int chunk, int plane) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.masks[chunk][plane]));
}

// Writes p0[i], p1[i], p2[i] for i = 0..15 to 48 bytes at `out`.
inline void Store(uint8_t* out, __m128i p0, __m128i p1, __m128i p2) {
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, Mask(chunk, 0)),
                                                        _mm_shuffle_epi8(p1, Mask(chunk, 1))),
                                           _mm_shuffle_epi8(p2, Mask(chunk, 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), bytes);
    }
}

}  // namespace
}  // namespace interleave3
}  // namespace vandrel
