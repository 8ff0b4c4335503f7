#include "files/raw_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

long long rawRowBytes(int width) {
    return (static_cast<long long>(width) * 24 + 31) / 32 * 4;
}

void vFlipData(void* buffer, int width, int height) {
    if (!buffer || width <= 0 || height <= 1) return;
    const size_t row = static_cast<size_t>(rawRowBytes(width));
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::vector<uint8_t> keep(row);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = bytes + row * i;
        uint8_t* bottom = bytes + row * (height - 1 - i);
        std::copy(top, top + row, keep.data());
        std::copy(bottom, bottom + row, top);
        std::copy(keep.begin(), keep.end(), bottom);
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
    for (long long i = 0; i + 2 < length; i += 3) std::swap(bytes[i], bytes[i + 2]);
}
