#pragma once
// Luma of one pixel as the pipeline's double-precision weight tables give it:
// trunc(R * 0.299 + G * 0.587 + B * 0.114), each product as its table entry.
#include <cstdint>

namespace vandrel {

// Equal to the truncated double sum for samples up to 65535, without it in
// almost every case: the exact value is N / 1000 with
// N = 299 R + 587 G + 114 B, and the rounding of the double sum (far below
// 1/1000) can move the truncated result only when N is a multiple of 1000.
inline uint32_t LumaOfSamples(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t n = 299 * r + 587 * g + 114 * b;
    const uint32_t q = n / 1000;
    if (n != q * 1000) return q;
    return static_cast<uint32_t>(static_cast<double>(r) * 0.299 + static_cast<double>(g) * 0.587 +
                                 static_cast<double>(b) * 0.114);
}

}  // namespace vandrel
