#pragma once
// Shared helpers of the isp tests: random frames and the vector tiers this
// processor can run.
#include <cstdint>
#include <random>
#include <vector>

#include "isp/simd_tier.h"

namespace vandrel::isp_test {

// Every tier the processor runs; `needsSsse3` for routines whose 16-byte form uses SSSE3.
inline std::vector<SimdTier> AvailableTiers(bool needsSsse3) {
    InitSimdSwitches();
    std::vector<SimdTier> tiers;
    for (SimdTier t : {SimdTier::Plain, SimdTier::Sse, SimdTier::Avx2}) {
        if (SimdTierAvailable(t, needsSsse3)) tiers.push_back(t);
    }
    return tiers;
}

inline const char* TierName(SimdTier t) {
    return t == SimdTier::Plain ? "plain" : t == SimdTier::Sse ? "sse" : "avx2";
}

template <typename T>
std::vector<T> RandomSamples(size_t count, uint32_t max, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> dist(0, max);
    std::vector<T> out(count);
    for (T& v : out) v = static_cast<T>(dist(rng));
    return out;
}

}  // namespace vandrel::isp_test
