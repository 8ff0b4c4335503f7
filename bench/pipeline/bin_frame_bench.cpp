// BinFrame beside cv::resize(INTER_AREA) to 1/n on the same 12.3 MP frame:
// 8UC1 (RAW8), 16UC1 (RAW12) and 8UC3 (RGB888), average of adjacent blocks.
// Same-colour blocks and the two sum forms are reported against the adjacent
// average, and every form against the memory floor (one read of the frame).
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "base/simd_switches.h"
#include "bench_owner.h"
#include "pipeline/bin_frame.h"

namespace vandrel::bench {
namespace {

struct Layout {
    const char* name;
    uint8_t format;
    int cvType;
    int channels;
    int sampleBytes;
};
constexpr Layout kRaw8{"8UC1", 0, CV_8UC1, 1, 1};
constexpr Layout kRaw12{"16UC1", 2, CV_16UC1, 1, 2};
constexpr Layout kRgb{"8UC3", 8, CV_8UC3, 3, 1};

struct Frame {
    std::vector<uint8_t> source, work, sink;
    cv::Mat mat, out;
    explicit Frame(const Layout& l) {
        const size_t bytes = size_t{kWidth} * kHeight * l.channels * l.sampleBytes;
        source = Noise<uint8_t>(bytes, 255);
        if (l.sampleBytes == 2)
            for (size_t i = 1; i < bytes; i += 2) source[i] &= 0x0F;  // 12-bit samples
        work = source;
        sink.resize(bytes);
        mat = cv::Mat(kHeight, kWidth, l.cvType, source.data());
    }
};

// Binning runs on the frame-preparation thread alone: OpenCV on one thread too.
[[maybe_unused]] const bool kOneThread = (cv::setNumThreads(1), InitSimdSwitches(), true);

double TimeBin(Frame& f, const Layout& l, int n, uint8_t form, uint8_t colour) {
    std::memcpy(f.work.data(), f.source.data(), f.source.size());
    const auto t0 = Clock::now();
    BinFrame(f.work.data(), kWidth, kHeight, static_cast<uint8_t>(n), form, l.format, colour);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(f.work.data());
    return Seconds(t0, t1);
}

double TimeResize(Frame& f, int n) {
    const auto t0 = Clock::now();
    cv::resize(f.mat, f.out, cv::Size(kWidth / n, kHeight / n), 0, 0, cv::INTER_AREA);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(f.out.data);
    return Seconds(t0, t1);
}

double FloorSeconds(Frame& f) {
    const auto t0 = Clock::now();
    std::memcpy(f.sink.data(), f.source.data(), f.source.size());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(f.sink.data());
    return Seconds(t0, t1) / 2;  // a copy reads and writes; binning mostly reads
}

void BM_BinFrame(benchmark::State& state, Layout l) {
    const int n = static_cast<int>(state.range(0));
    Frame f(l);
    double ours = 0, cv = 0, same = 0, sat = 0, plain = 0, floor = 0;
    for (auto _ : state) {
        ours += TimeBin(f, l, n, kBinAverage, 0);
        cv += TimeResize(f, n);
        same += l.format == 8 ? 0 : TimeBin(f, l, n, kBinAverage, 1);
        sat += TimeBin(f, l, n, kBinSaturatingSum, 0);
        plain += TimeBin(f, l, n, kBinPlainSum, 0);
        floor += FloorSeconds(f);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / it * 1e3;
    state.counters["cv_area_ms"] = cv / it * 1e3;
    state.counters["ratio_cv"] = ours / cv;
    if (same > 0) state.counters["same_colour_ratio"] = same / ours;
    state.counters["floor_ratio_avg"] = ours / floor;
    state.counters["floor_ratio_sat"] = sat / floor;
    state.counters["floor_ratio_plain"] = plain / floor;
    if (same > 0) state.counters["floor_ratio_same"] = same / floor;
}

BENCHMARK_CAPTURE(BM_BinFrame, raw8, kRaw8)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BinFrame, raw12, kRaw12)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BinFrame, rgb888, kRgb)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
