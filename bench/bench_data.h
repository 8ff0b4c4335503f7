#pragma once
// Test frames and wall-clock timing shared by the benchmark programs.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace vandrel::bench {

// Samples up to `max`: a slow ramp with a little noise, the same for a seed.
template <typename T>
std::vector<T> Noise(size_t n, uint32_t max, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<T>(std::min<uint32_t>(max, (i * 7 % (max + 1)) + rng() % 16));
    return v;
}

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace vandrel::bench
