#pragma once
// Medians of small neighbourhoods, as the homogeneity-directed demosaic's
// refinement takes them: the mean of the two middle values.
#include <algorithm>
#include <cstdint>

namespace vandrel {

// Sorts the n values ascending in place and returns (v[n/2] + v[n/2 - 1]) / 2,
// truncated toward zero. n is at least 2.
int32_t SortInt32(int32_t* values, int n);

// The same result for n = 8 and n = 4 without touching the caller's values. For
// eight values, the sorting network of 19 exchanges less the two of its last
// layer that touch neither middle position; for four, the sum less the two
// extremes.
#if defined(__GNUC__)
#define VANDREL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VANDREL_ALWAYS_INLINE inline
#endif

VANDREL_ALWAYS_INLINE void ExchangeInt32(int32_t& a, int32_t& b) {
    const int32_t lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

VANDREL_ALWAYS_INLINE int32_t MedianOf8(const int32_t* in) {
    int32_t v0 = in[0], v1 = in[1], v2 = in[2], v3 = in[3];
    int32_t v4 = in[4], v5 = in[5], v6 = in[6], v7 = in[7];
    ExchangeInt32(v0, v2), ExchangeInt32(v1, v3), ExchangeInt32(v4, v6), ExchangeInt32(v5, v7);
    ExchangeInt32(v0, v4), ExchangeInt32(v1, v5), ExchangeInt32(v2, v6), ExchangeInt32(v3, v7);
    ExchangeInt32(v0, v1), ExchangeInt32(v2, v3), ExchangeInt32(v4, v5), ExchangeInt32(v6, v7);
    ExchangeInt32(v2, v4), ExchangeInt32(v3, v5);
    ExchangeInt32(v1, v4), ExchangeInt32(v3, v6);
    ExchangeInt32(v3, v4);
    return (v4 + v3) / 2;
}

VANDREL_ALWAYS_INLINE int32_t MedianOf4(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t low = std::min(std::min(a, b), std::min(c, d));
    const int32_t high = std::max(std::max(a, b), std::max(c, d));
    return (a + b + c + d - low - high) / 2;
}

}  // namespace vandrel
