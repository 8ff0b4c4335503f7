#pragma once
// Interior rows of the basic demosaic, shared by the plain and the vector builds:
// the vector translation units compile the same integer code with wider
// instructions, so every tier gives the same result by construction.
#include <cstddef>
#include <cstdint>

namespace vandrel {
namespace demosaic_basic {
// Internal linkage: each translation unit keeps its own copy, built with its own
// instruction flags, so the linker cannot hand the plain path a vector copy.
namespace {

// One interior row: columns xBegin .. xEnd - 1 (xBegin even, an even count). In
// this row green sits at even columns when `GreenFirst`; `rowColour` is the
// channel of the other colour sampled in this row, `otherColour` the third one.
template <typename T, bool GreenFirst, int Channels>
inline void InteriorRow(const T* __restrict up, const T* __restrict mid,
                        const T* __restrict down, T* __restrict out, int xBegin, int xEnd,
                        int rowColour, int otherColour) {
    for (int x = xBegin; x < xEnd; x += 2) {
        for (int k = 0; k < 2; ++k) {
            const int xi = x + k;
            T* px = out + static_cast<size_t>(xi) * Channels;
            const uint32_t l = mid[xi - 1], r = mid[xi + 1], u = up[xi], d = down[xi];
            const uint32_t c = mid[xi];
            if ((k == 0) == GreenFirst) {
                px[1] = static_cast<T>((c + up[xi - 1]) >> 1);
                px[rowColour] = static_cast<T>((l + r) >> 1);
                px[otherColour] = static_cast<T>((u + d) >> 1);
            } else {
                const uint32_t diag = uint32_t{up[xi - 1]} + up[xi + 1] + down[xi - 1] + down[xi + 1];
                px[rowColour] = static_cast<T>(c);
                px[1] = static_cast<T>((l + r + u + d) >> 2);
                px[otherColour] = static_cast<T>(diag >> 2);
            }
        }
    }
}

// Row pairs 2 + 2j, 3 + 2j and column pairs 2 + 2k, 3 + 2k of the interior.
template <typename T, int Channels>
inline void Interior(const uint8_t* map, int width, int height, const T* raw, T* out,
                     size_t pitch, bool upsideDown) {
    const int yEnd = 2 + 2 * (((height - 5) >> 1) + 1);
    const int xEnd = 2 + 2 * (((width - 5) >> 1) + 1);
    for (int y = 2; y < yEnd; ++y) {
        const T* mid = raw + static_cast<size_t>(y) * width;
        T* row = out + pitch * static_cast<size_t>(upsideDown ? y : height - 1 - y);
        // Site kinds of this row: (x & 1) * 2 + (y & 1) for even and odd x.
        const int evenKind = y & 1;
        const int oddKind = 2 + (y & 1);
        const bool greenFirst = map[evenKind] == 1;
        const int rowColour = greenFirst ? map[oddKind] : map[evenKind];
        const int otherColour = 2 - rowColour;
        if (greenFirst) {
            InteriorRow<T, true, Channels>(mid - width, mid, mid + width, row, 2, xEnd,
                                           rowColour, otherColour);
        } else {
            InteriorRow<T, false, Channels>(mid - width, mid, mid + width, row, 2, xEnd,
                                            rowColour, otherColour);
        }
    }
}

}  // namespace
}  // namespace demosaic_basic
}  // namespace vandrel
