// The automatic exposure's measure as the grab thread runs it: the mean of
// the brightest 10 per cent of the centre fifth of a 20 MP frame of 16-bit
// samples (5472 x 3648, 1094 x 729 measured), the 65536-bin clear included,
// through MeasureBrightness on a 16-bit pipeline. Beside it in the same run:
// - the reference: OpenCV's histogram of the same rectangle (cv::calcHist,
//   65536 bins) and the same walk down from the top bin;
// - the floor: one read of the rectangle and the clear of the counters.
// Target: 3 ms or less.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_data.h"
#include "control/ae_measure.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::bench {
namespace {

constexpr int kWidth = 5472, kHeight = 3648;
constexpr uint8_t kPercent = 10;

PlModelInfo SixteenBitModel() {
    static const PlResolution kResolutions[] = {{kWidth, kHeight}};
    PlModelInfo m;
    m.flags = 0x8000;  // RAW16
    m.maxWidth = kWidth;
    m.maxHeight = kHeight;
    m.resolutions = kResolutions;
    m.resolutionCount = 1;
    m.sensorBits = 16;
    m.gainMin = 100;
    m.gainMax = 5000;
    m.gainDefault = 100;
    return m;
}

class MeasureOwner : public PlOwner {
  public:
    MeasureOwner() : modelInfo(SixteenBitModel()), config("M", "") {
        model = &modelInfo;
        cfg = &config;
        pixelFormat = 4;   // RAW16
        outputFormat = 1;  // 48-bit output: no separate working frame
        formatSupported[4] = 1;
        PlbNew(*this, nullptr);
    }
    ~MeasureOwner() override { PL_Delete(std::move(pipeline16)); }
    PlExposureLimits ExposureLimits() const override { return {100, 2000000, 10000}; }
    PlCallbacks Callbacks() override { return {}; }
    HRESULT InitPipeLineStep2() override { return S_OK; }

    PlModelInfo modelInfo;
    Implcfg config;
};

// The same measure with OpenCV's histogram.
double ReferenceMeasure(const cv::Mat& rect, uint64_t pixels, double& mean) {
    const auto t0 = Clock::now();
    cv::Mat hist;
    const int channels[] = {0};
    const int bins[] = {65536};
    const float range[] = {0, 65536};
    const float* ranges[] = {range};
    cv::calcHist(&rect, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    const uint64_t wanted = std::max<uint64_t>(1, kPercent * pixels / 100);
    uint64_t remaining = wanted, sum = 0;
    for (int bin = 65535; bin >= 0 && remaining > 0; --bin) {
        const auto count = static_cast<uint64_t>(hist.at<float>(bin));
        const uint64_t taken = std::min(count, remaining);
        sum += taken * static_cast<uint64_t>(bin);
        remaining -= taken;
    }
    mean = static_cast<double>(sum / wanted >> 8);
    return Seconds(t0, Clock::now());
}

// What no measure can do without: read the rectangle once, clear the counters.
double FloorPass(const cv::Mat& rect, std::vector<uint32_t>& counters, uint64_t& sink) {
    const auto t0 = Clock::now();
    std::memset(counters.data(), 0, counters.size() * sizeof(uint32_t));
    uint64_t sum = 0;
    for (int y = 0; y < rect.rows; ++y) {
        const uint16_t* row = rect.ptr<uint16_t>(y);
        for (int x = 0; x < rect.cols; ++x) sum += row[x];
    }
    sink += sum;
    benchmark::DoNotOptimize(counters.data());
    return Seconds(t0, Clock::now());
}

void BM_PercentMeasure20MP(benchmark::State& state) {
    MeasureOwner owner;
    PlPipeline* p = owner.Live();
    if (!p || !p->sixteenBit || p->aeHistogram.size() != 65536) {
        state.SkipWithError("no 16-bit pipeline with 65536 counters");
        return;
    }
    p->settings.aePercent = kPercent;
    const std::vector<uint16_t> frame = Noise<uint16_t>(size_t{kWidth} * kHeight, 65535);
    AeFrameView view;
    view.data = reinterpret_cast<const uint8_t*>(frame.data());
    view.pixelFormat = 4;
    // The rectangle in memory rows (the frame is stored bottom-up).
    const int32_t* ae = p->aeRect;
    const cv::Mat whole(kHeight, kWidth, CV_16UC1, const_cast<uint16_t*>(frame.data()));
    const cv::Mat rect = whole(cv::Rect(ae[0], kHeight - ae[3], ae[2] - ae[0], ae[3] - ae[1]));
    const uint64_t pixels = static_cast<uint64_t>(rect.cols) * rect.rows;
    std::vector<uint32_t> counters(65536);
    double ours = 0, reference = 0, floor = 0, referenceMean = 0;
    int32_t brightness = 0;
    uint64_t sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        MeasureBrightness(*p, view, brightness);
        ours += Seconds(t0, Clock::now());
        benchmark::DoNotOptimize(brightness);
        reference += ReferenceMeasure(rect, pixels, referenceMean);
        floor += FloorPass(rect, counters, sink);
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["reference_ms"] = reference / n * 1e3;
    state.counters["ratio"] = ours / reference;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["floor_ratio"] = ours / floor;
    state.counters["target_ms"] = 3;
    state.counters["same_result"] = brightness == static_cast<int32_t>(referenceMean) ? 1 : 0;
    state.counters["rect_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_PercentMeasure20MP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace vandrel::bench
