#pragma once
// Byte shuffles between eight 3-sample pixels of 16-bit samples (48 bytes,
// three 16-byte chunks) and three planes of eight samples, for the vector
// forms of the homogeneity method's passes. Data only: every file that
// includes it is built with the same vector flags.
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

}  // namespace homogeneity_shuffles
}  // namespace vandrel
