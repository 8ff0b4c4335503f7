/*
 * Flips 24-bit buffers and swaps their colour order in place. The flips step by the padded length
 * from rawRowBytes, while bgr2rgb knows no rows and takes padding bytes as samples.
 */
#include "files/raw_buffer.h"

#include <algorithm>
#include <cstdint>

// Rounds the row up to whole 32-bit words: width 5 gives (120 + 31) / 32 * 4 = 16 bytes.
long long rawRowBytes(int width) {
    return (static_cast<long long>(width) * 24 + 31) / 32 * 4;
}

void vFlipData(void* buffer, int width, int height) {
    if (!buffer || width <= 0 || height <= 1) return;
    const size_t row = static_cast<size_t>(rawRowBytes(width));
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Swapped in place: live frames pass here, and their road allocates nothing.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = bytes + row * i;
        // With an odd height the middle row is not visited, as it stays in place.
        std::swap_ranges(top, top + row, bytes + row * (height - 1 - i));
    }
}

void hFlipData(void* buffer, int width, int height) {
    if (!buffer || width <= 1 || height <= 0) return;
    const size_t row = static_cast<size_t>(rawRowBytes(width));
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = bytes + row * y;
        for (int left = 0, right = width - 1; left < right; ++left, --right) {
            std::swap_ranges(line + 3 * left, line + 3 * left + 3, line + 3 * right);
        }
    }
}

void bgr2rgb(void* buffer, int length) {
    if (!buffer) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // The wide index keeps i + 2 from overflowing near the largest length.
    for (long long i = 0; i + 2 < length; i += 3) std::swap(bytes[i], bytes[i + 2]);
}
