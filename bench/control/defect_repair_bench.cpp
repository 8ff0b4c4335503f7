// The repair of 10,000 listed defect pixels on a 20 MP frame of 16-bit
// samples (5472 x 3648, a Bayer sensor: neighbours two pixels away), the list
// prepared for the frame as every frame finds it. The frame is pushed out of
// the caches before each pass, as a frame just written by the transfer may
// be. Beside it in the same run:
// - the reference: the same repair of an unprepared list, every neighbour
//   tested against the frame's edges for every entry;
// - the floor: the gather alone, the four neighbours of each entry read and
//   their sum written.
// Target: 0.2 ms or less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_data.h"
#include "control/defect_lists.h"
#include "control/defect_repair.h"

namespace vandrel::bench {
namespace {

constexpr int32_t kWidth = 5472, kHeight = 3648;
constexpr int32_t kDistance = 2;
constexpr size_t kDefects = 10000;

DefectList RandomDefects() {
    std::mt19937 rng(17);
    DefectList list;
    for (size_t i = 0; i < kDefects; ++i)
        list.decoded.push_back(
            {static_cast<int16_t>(rng() % kWidth), static_cast<int16_t>(rng() % kHeight), 0});
    std::sort(list.decoded.begin(), list.decoded.end(),
              [](const DefectRecord& a, const DefectRecord& b) {
                  return a.y != b.y ? a.y < b.y : a.x < b.x;
              });
    PrepareDefects(list, kWidth, kHeight);
    return list;
}

// Every neighbour tested, as a repair without prepared entries must.
void UnpreparedRepair(const std::vector<DefectRecord>& entries, uint16_t* frame) {
    for (const DefectRecord& e : entries) {
        const int32_t x = e.x, y = e.y;
        uint32_t sum = 0, n = 0;
        const int32_t nx[4] = {x - kDistance, x + kDistance, x, x};
        const int32_t ny[4] = {y, y, y - kDistance, y + kDistance};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || nx[k] >= kWidth || ny[k] < 0 || ny[k] >= kHeight) continue;
            sum += frame[static_cast<size_t>(ny[k]) * kWidth + nx[k]];
            ++n;
        }
        if (n) frame[static_cast<size_t>(y) * kWidth + x] = static_cast<uint16_t>(sum / n);
    }
}

// The samples any repair reads and writes, and nothing else.
void Gather(const std::vector<DefectRecord>& entries, uint16_t* frame) {
    const ptrdiff_t d = kDistance, row = ptrdiff_t{kDistance} * kWidth;
    for (const DefectRecord& e : entries) {
        if (!e.flag) continue;
        uint16_t* p = frame + static_cast<size_t>(e.y) * kWidth + e.x;
        *p = static_cast<uint16_t>(p[-d] + p[d] + p[-row] + p[row]);
    }
}

class CacheEviction {
  public:
    CacheEviction() : bytes_(size_t{96} << 20) {}
    void operator()() {
        ++value_;
        std::memset(bytes_.data(), value_, bytes_.size());
        benchmark::DoNotOptimize(bytes_.data());
    }

  private:
    std::vector<uint8_t> bytes_;
    uint8_t value_ = 0;
};

void BM_DefectRepair10000On20MP(benchmark::State& state) {
    const DefectList list = RandomDefects();
    std::vector<uint16_t> frame = Noise<uint16_t>(size_t{kWidth} * kHeight, 4095);
    DefectFrame f;
    f.data = reinterpret_cast<uint8_t*>(frame.data());
    f.width = kWidth;
    f.height = kHeight;
    const auto count = static_cast<uint32_t>(list.entries.size());
    CacheEviction evict;
    double oursS = 0, refS = 0, floorS = 0;
    for (auto _ : state) {
        evict();
        auto t0 = Clock::now();
        CorrectDefectsUshort(count, list.entries.data(), f, kDistance);
        oursS += Seconds(t0, Clock::now());
        evict();
        t0 = Clock::now();
        UnpreparedRepair(list.decoded, frame.data());
        refS += Seconds(t0, Clock::now());
        evict();
        t0 = Clock::now();
        Gather(list.entries, frame.data());
        floorS += Seconds(t0, Clock::now());
        benchmark::DoNotOptimize(frame.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursS / n * 1e3;
    state.counters["ref_ms"] = refS / n * 1e3;
    state.counters["ratio"] = oursS / refS;
    state.counters["floor_ms"] = floorS / n * 1e3;
    state.counters["floor_ratio"] = oursS / floorS;
    state.counters["target_ms"] = 0.2;
}
BENCHMARK(BM_DefectRepair10000On20MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace vandrel::bench
