// White-balance tables on raw data against the memory floor (a copy of the
// same bytes), and the black balance against cv::subtract (saturating, 16U).
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

#include "isp/black_balance.h"
#include "isp/wb_lut.h"

namespace vandrel {
namespace {

// 4096 x 3000 is 12,288,000 samples, about 24.6 MB at 16 bits.
constexpr int kWidth = 4096;
constexpr int kHeight = 3000;
constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

cv::Mat RawFrame(int depth, int maxValue) {
    cv::Mat m(kHeight, kWidth, depth);
    // The upper bound is exclusive, so the + 1 makes maxValue reachable.
    cv::randu(m, 0, maxValue + 1);
    return m;
}

void BM_ApplyWbLutUshort(benchmark::State& state) {
    cv::Mat raw = RawFrame(CV_16U, 4095);
    std::vector<uint16_t> t[3];
    // Covers the full range of uint16_t, not just the 4096 values of a 12-bit frame, so every
    // possible sample has an entry.
    for (auto& v : t) v.assign(65536, 0);
    const WbLutParams p{{300, 256, 520}, {256, 256, 256}, 12, false};
    // The tables are built once, ahead of the loop; only applying them is timed.
    UpdateWbLutUshort(p, t[0].data(), t[1].data(), t[2].data());
    // The tables saturate at 4095, so repeated passes stay in range.
    for (auto _ : state) {
        ApplyWbLutUshort(kRggb, t[0].data(), t[1].data(), t[2].data(), kWidth, kHeight,
                         raw.ptr<uint16_t>());
        benchmark::ClobberMemory();
    }
    // Counts the frame once per pass, not its read and its write separately: 24,576,000 bytes at
    // 16 bits. The other benchmarks here count the same way, so their rates compare directly.
    state.SetBytesProcessed(state.iterations() * raw.total() * raw.elemSize());
}

void BM_ApplyWbLutByte(benchmark::State& state) {
    cv::Mat raw = RawFrame(CV_8U, 255);
    std::vector<uint8_t> t[3];
    // 256 entries cover every byte value.
    for (auto& v : t) v.assign(256, 0);
    const WbLutParams p{{300, 256, 520}, {256, 256, 256}, 8, false};
    UpdateWbLutByte(p, t[0].data(), t[1].data(), t[2].data());
    for (auto _ : state) {
        ApplyWbLutByte(kRggb, t[0].data(), t[1].data(), t[2].data(), kWidth, kHeight,
                       raw.ptr<uint8_t>());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * raw.total() * raw.elemSize());
}

// Reads and writes every sample once: the least a raw pass can cost.
void BM_RawMemoryFloor(benchmark::State& state) {
    // The argument is an OpenCV depth constant, given by Arg at registration, so there is one
    // floor per sample width.
    const int depth = static_cast<int>(state.range(0));
    const cv::Mat a = RawFrame(depth, 255);
    // Cloning writes the whole destination before timing starts, so the first pass does not pay
    // for mapping its pages.
    cv::Mat b = a.clone();
    const size_t bytes = a.total() * a.elemSize();
    for (auto _ : state) {
        // One memcpy can take the whole frame because a freshly allocated cv::Mat has no gaps
        // between rows.
        std::memcpy(b.data, a.data, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ApplyBlackBalanceUshort(benchmark::State& state) {
    cv::Mat raw = RawFrame(CV_16U, 4095);
    // One offset for each index that occurs in kRggb.
    const uint16_t offsets[3] = {64, 60, 70};
    for (auto _ : state) {
        ApplyBlackBalanceUshort(kRggb, offsets, kWidth, kHeight, raw.ptr<uint16_t>());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * raw.total() * raw.elemSize());
}

void BM_CvSubtractUshort(benchmark::State& state) {
    // Holds OpenCV to one thread. The setting is process-wide and stays in force for benchmarks
    // that run later.
    cv::setNumThreads(1);
    cv::Mat raw = RawFrame(CV_16U, 4095);
    for (auto _ : state) {
        // A single offset for all samples, in place; 16U subtraction saturates at 0.
        cv::subtract(raw, cv::Scalar(64), raw);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * raw.total() * raw.elemSize());
}

BENCHMARK(BM_ApplyWbLutUshort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyWbLutByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMemoryFloor)->Arg(CV_16U)->Arg(CV_8U)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyBlackBalanceUshort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvSubtractUshort)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
