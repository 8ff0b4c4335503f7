#pragma once
// A test image that shows where every byte came from: each pixel's three
// bytes are functions of its column and row, and row padding is zero.
#include <cstdint>

namespace vandrel::twain {

// Byte `channel` (0..2) of the pixel at column x, row y (rows counted as they
// lie in memory).
inline uint8_t TestPatternByte(uint32_t x, uint32_t y, uint32_t channel) {
    switch (channel) {
        case 0:
            return static_cast<uint8_t>(x);
        case 1:
            return static_cast<uint8_t>(y);
        default:
            return static_cast<uint8_t>((x >> 8) ^ (y >> 8) ^ 0x5A);
    }
}

// Fills `height` rows of `width` pixels, `stride` bytes apart.
void FillTestPattern(uint8_t* destination, uint32_t width, uint32_t height, uint64_t stride);

}  // namespace vandrel::twain
