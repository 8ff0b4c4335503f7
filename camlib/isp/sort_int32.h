#pragma once
// Medians of small neighbourhoods, as the homogeneity-directed demosaic's
// refinement takes them: the mean of the two middle values.
#include <algorithm>
#include <cstdint>

namespace vandrel {

// Sorts the n values ascending in place and returns (v[n/2] + v[n/2 - 1]) / 2,
// truncated toward zero. n is at least 2.
int32_t SortInt32(int32_t* values, int n);

// The same result for n = 8 and n = 4 without touching the caller's values: a
// sorting network of 19 exchanges, and for four values the sum less the two
// extremes.
inline int32_t MedianOf8(const int32_t* in) {
    int32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = in[i];
    auto exchange = [&v](int a, int b) {
        const int32_t lo = std::min(v[a], v[b]);
        v[b] = std::max(v[a], v[b]);
        v[a] = lo;
    };
    exchange(0, 2), exchange(1, 3), exchange(4, 6), exchange(5, 7);
    exchange(0, 4), exchange(1, 5), exchange(2, 6), exchange(3, 7);
    exchange(0, 1), exchange(2, 3), exchange(4, 5), exchange(6, 7);
    exchange(2, 4), exchange(3, 5);
    exchange(1, 4), exchange(3, 6);
    exchange(1, 2), exchange(3, 4), exchange(5, 6);
    return (v[4] + v[3]) / 2;
}

inline int32_t MedianOf4(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t low = std::min(std::min(a, b), std::min(c, d));
    const int32_t high = std::max(std::max(a, b), std::max(c, d));
    return (a + b + c + d - low - high) / 2;
}

}  // namespace vandrel
