#pragma once
// The copy a live frame road is measured against. The road's frame was just
// written by another thread on another core, so the copy reads frames that
// are not in this core's caches either: it walks a ring of frames larger
// than the last-level cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vandrel::bench {

inline void CopyFramesNotInCache(benchmark::State& state, size_t frameBytes) {
    constexpr size_t kRingBytes = size_t{256} << 20;
    const size_t count = std::max<size_t>(2, kRingBytes / frameBytes);
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < count; ++i) frames.emplace_back(frameBytes, static_cast<uint8_t>(i + 1));
    std::vector<uint8_t> copy(frameBytes);
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(copy.data(), frames[next].data(), frameBytes);
        benchmark::ClobberMemory();
        next = (next + 1) % count;
    }
}

}  // namespace vandrel::bench
