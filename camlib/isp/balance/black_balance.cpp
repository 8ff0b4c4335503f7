/*
 * Takes the black offset of each Bayer colour off the raw samples in place, stopping at zero. A
 * row holds two alternating colours, so the outer loop picks two offsets by row parity and the row
 * helper applies them by column parity.
 */
#include "isp/balance/black_balance.h"

#include <cstddef>

namespace vandrel {

namespace {

template <typename T>
void SubtractRow(T* row, int width, T evenOffset, T oddOffset) {
    // Pairs keep the loop free of a per-sample parity test so that it vectorises.
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        const T a = row[2 * i];
        const T b = row[2 * i + 1];
        // Compared before subtracting, since a negative difference would wrap to a bright sample
        // in the unsigned type.
        row[2 * i] = static_cast<T>(a > evenOffset ? a - evenOffset : 0);
        row[2 * i + 1] = static_cast<T>(b > oddOffset ? b - oddOffset : 0);
    }
    // The last sample of an odd width has an even index, so it takes the even offset: at width 5
    // the pairs cover 0 to 3 and sample 4 is left.
    if (width & 1) {
        const T a = row[width - 1];
        row[width - 1] = static_cast<T>(a > evenOffset ? a - evenOffset : 0);
    }
}

template <typename T>
void ApplyBlackBalance(const uint8_t siteColour[4], const T offset[3], int width, int height,
                       T* raw) {
    for (int y = 0; y < height; ++y) {
        // With siteColour 0, 1, 1, 2, row 0 uses entries 0 and 2 (red, green) and row 1 entries 1
        // and 3 (green, blue).
        SubtractRow(raw + static_cast<size_t>(y) * width, width, offset[siteColour[y & 1]],
                    offset[siteColour[2 + (y & 1)]]);
    }
}

}  // namespace

void ApplyBlackBalanceUshort(const uint8_t siteColour[4], const uint16_t offset[3], int width,
                             int height, uint16_t* raw) {
    ApplyBlackBalance(siteColour, offset, width, height, raw);
}

void ApplyBlackBalanceByte(const uint8_t siteColour[4], const uint8_t offset[3], int width,
                           int height, uint8_t* raw) {
    ApplyBlackBalance(siteColour, offset, width, height, raw);
}

}  // namespace vandrel
