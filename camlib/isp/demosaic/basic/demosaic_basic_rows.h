#pragma once
// Interior rows of the basic demosaic in portable code, shared by the plain path
// and by the vector paths for the columns left after their last whole vector.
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
inline void InteriorRow(const T* __restrict up, const T* __restrict mid, const T* __restrict down,
                        T* __restrict out, int xBegin, int xEnd, int rowColour, int otherColour) {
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
                const uint32_t diag =
                    uint32_t{up[xi - 1]} + up[xi + 1] + down[xi - 1] + down[xi + 1];
                px[rowColour] = static_cast<T>(c);
                px[1] = static_cast<T>((l + r + u + d) >> 2);
                px[otherColour] = static_cast<T>(diag >> 2);
            }
        }
    }
}

template <typename T, int Channels>
inline void InteriorRowAny(bool greenFirst, const T* up, const T* mid, const T* down, T* out,
                           int xBegin, int xEnd, int rowColour) {
    if (greenFirst) {
        InteriorRow<T, true, Channels>(up, mid, down, out, xBegin, xEnd, rowColour, 2 - rowColour);
    } else {
        InteriorRow<T, false, Channels>(up, mid, down, out, xBegin, xEnd, rowColour, 2 - rowColour);
    }
}

// Last row and column (exclusive) of the interior: pairs 2 + 2j, 3 + 2j.
inline int InteriorEnd(int size) {
    return 2 + 2 * (((size - 5) >> 1) + 1);
}

// Plain comparisons rather than std::min/max: the vector translation units must
// not emit shared inline functions that a plain caller could end up using.
inline int Larger(int a, int b) {
    return a > b ? a : b;
}
inline int Smaller(int a, int b) {
    return a < b ? a : b;
}

// Walks the interior rows within yBegin .. yEnd - 1; `row(mid, up, down, out,
// xEnd, greenFirst, rowColour)` does one row. Input row y goes to
// rowBase + (y - yBegin) * rowStep.
template <typename T, typename RowFn>
inline void ForInteriorRows(const uint8_t* map, int width, int height, const T* raw, T* rowBase,
                            ptrdiff_t rowStep, int yBegin, int yEnd, RowFn&& row) {
    const int xEnd = InteriorEnd(width);
    const int yLast = Smaller(InteriorEnd(height), yEnd);
    for (int y = Larger(2, yBegin); y < yLast; ++y) {
        const T* mid = raw + static_cast<size_t>(y) * width;
        // Site kinds of this row: (x & 1) * 2 + (y & 1) for even and odd x.
        const int evenKind = y & 1;
        const int oddKind = 2 + (y & 1);
        const bool greenFirst = map[evenKind] == 1;
        const int rowColour = greenFirst ? map[oddKind] : map[evenKind];
        row(mid - width, mid, mid + width, rowBase + rowStep * (y - yBegin), xEnd, greenFirst,
            rowColour);
    }
}

template <typename T, int Channels>
inline void InteriorPlain(const uint8_t* map, int width, int height, const T* raw, T* rowBase,
                          ptrdiff_t rowStep, int yBegin, int yEnd) {
    ForInteriorRows(map, width, height, raw, rowBase, rowStep, yBegin, yEnd,
                    [](const T* up, const T* mid, const T* down, T* out, int xEnd, bool greenFirst,
                       int rowColour) {
                        InteriorRowAny<T, Channels>(greenFirst, up, mid, down, out, 2, xEnd,
                                                    rowColour);
                    });
}

}  // namespace
}  // namespace demosaic_basic
}  // namespace vandrel
