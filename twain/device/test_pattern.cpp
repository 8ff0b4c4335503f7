/*
 * Writes the image row by row into the caller's memory, which must hold height * stride bytes.
 */
#include "twain/device/test_pattern.h"

#include <cstring>

namespace vandrel::twain {

void FillTestPattern(uint8_t* destination, uint32_t width, uint32_t height, uint64_t stride) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = destination + y * stride;
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 3; ++c) row[x * 3 + c] = TestPatternByte(x, y, c);
        // The stride must be at least width * 3, or this unsigned length wraps.
        std::memset(row + width * 3, 0, stride - width * 3);
    }
}

}  // namespace vandrel::twain
