#pragma once
// Byte shuffles between eight 3-sample pixels of 16-bit samples (48 bytes,
// three 16-byte chunks) and three planes of eight samples, for the vector
// forms of the homogeneity method's passes. Only the *_avx2.cpp files include
// it, all built with the same vector flags, so its inline functions are the
// same code in each.
#include <immintrin.h>

#include <cstdint>

namespace vandrel {
namespace homogeneity_shuffles {

// gather[plane][chunk] takes a plane out of a chunk, scatter[chunk][plane]
// puts a plane into a chunk; -1 where nothing moves.
struct Shuffles {
    alignas(16) int8_t gather[3][3][16];
    alignas(16) int8_t scatter[3][3][16];
};

constexpr Shuffles BuildShuffles() {
    Shuffles s{};
    for (int plane = 0; plane < 3; ++plane) {
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int j = 0; j < 16; ++j) {
                const int from = 6 * (j / 2) + 2 * plane + (j & 1);  // of the 48
                s.gather[plane][chunk][j] =
                    from / 16 == chunk ? static_cast<int8_t>(from % 16) : int8_t{-1};
                const int to = 16 * chunk + j, pixel = to / 6, sample = (to % 6) / 2;
                s.scatter[chunk][plane][j] =
                    sample == plane ? static_cast<int8_t>(2 * pixel + (to & 1)) : int8_t{-1};
            }
        }
    }
    return s;
}

constexpr Shuffles kShuffles = BuildShuffles();

inline __attribute__((always_inline)) __m128i Shuffle(__m128i v, const int8_t* mask) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
}

// The three chunks of the eight pixels from p.
inline __attribute__((always_inline)) void LoadPixels(const uint16_t* p, __m128i (&chunks)[3]) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    for (int chunk = 0; chunk < 3; ++chunk) chunks[chunk] = _mm_loadu_si128(q + chunk);
}

// Sample `plane` of the eight pixels: eight 16-bit samples.
inline __attribute__((always_inline)) __m128i GatherPlane(const __m128i (&chunks)[3], int plane) {
    return _mm_or_si128(_mm_or_si128(Shuffle(chunks[0], kShuffles.gather[plane][0]),
                                     Shuffle(chunks[1], kShuffles.gather[plane][1])),
                        Shuffle(chunks[2], kShuffles.gather[plane][2]));
}

// Eight pixels from three planes of eight 16-bit samples, stored at p.
inline __attribute__((always_inline)) void StorePixels(uint16_t* p, const __m128i (&planes)[3]) {
    auto* q = reinterpret_cast<__m128i*>(p);
    for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i bytes =
            _mm_or_si128(_mm_or_si128(Shuffle(planes[0], kShuffles.scatter[chunk][0]),
                                      Shuffle(planes[1], kShuffles.scatter[chunk][1])),
                         Shuffle(planes[2], kShuffles.scatter[chunk][2]));
        _mm_storeu_si128(q + chunk, bytes);
    }
}

}  // namespace homogeneity_shuffles
}  // namespace vandrel
