#pragma once
// Rec. 601 luma of one pixel, 0.299 R + 0.587 G + 0.114 B, as the pipeline's
// luma weight tables sum it (double precision, then truncated).
#include <cstdint>

namespace vandrel {

// The sum exactly as the weight tables give it: (0.299 R + 0.587 G) + 0.114 B.
// Out of line on purpose: one rounding for every caller, whatever instruction
// set (FMA included) the caller's file is compiled for.
double LumaDouble(uint32_t r, uint32_t g, uint32_t b);

// Truncated luma, equal to (uint32_t)LumaDouble for samples up to 65535. The
// exact value is N / 1000 with N = 299 R + 587 G + 114 B; rounding in the double
// sum is far below 1/1000, so it can only change the truncated result when
// N is a multiple of 1000, and only there is the double sum needed.
inline uint32_t LumaTruncated(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t n = 299 * r + 587 * g + 114 * b;
    const uint32_t q = n / 1000;
    if (n != q * 1000) return q;
    return static_cast<uint32_t>(LumaDouble(r, g, b));
}

}  // namespace vandrel
