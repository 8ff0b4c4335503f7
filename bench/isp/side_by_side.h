#pragma once
// Times one of our routines and its counterpart in the same loop, alternately,
// so both see the same machine state, and reports ns per pixel of each and
// their ratio (ours / counterpart) as counters of the benchmark line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vandrel::bench {

struct Size {
    int width;
    int height;
    size_t Pixels() const { return static_cast<size_t>(width) * height; }
};

// Larger than the last-level cache, and a full-HD frame.
constexpr Size kLarge{4096, 3000};
constexpr Size kHd{1920, 1080};

template <typename Ours, typename Counterpart>
void SideBySide(benchmark::State& state, size_t pixels, Ours ours, Counterpart counterpart) {
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, theirsNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        counterpart();
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirsNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(pixels);
    state.counters["ours_ns_px"] = oursNs / n;
    state.counters["ref_ns_px"] = theirsNs / n;
    state.counters["ratio"] = theirsNs > 0 ? oursNs / theirsNs : 0;
}

// The memory floor: a copy moving as many bytes (read plus write) as the routine.
class CopyFloor {
  public:
    explicit CopyFloor(size_t trafficBytes) : from_(trafficBytes / 2, 1), to_(trafficBytes / 2) {}
    void operator()() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
    }

  private:
    std::vector<uint8_t> from_, to_;
};

// A smooth scene with noise, as a sensor gives it, with `depth` significant bits.
template <typename Sample>
std::vector<Sample> Scene(size_t samplesPerRow, int rows, int depth, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::vector<Sample> v(samplesPerRow * rows);
    const uint32_t maximum = (1u << depth) - 1;
    for (int y = 0; y < rows; ++y)
        for (size_t x = 0; x < samplesPerRow; ++x) {
            const uint32_t base = static_cast<uint32_t>((x * 7 + y * 3) % (maximum + 1));
            v[y * samplesPerRow + x] =
                static_cast<Sample>(std::min<uint32_t>(maximum, base + rng() % 16));
        }
    return v;
}

}  // namespace vandrel::bench
