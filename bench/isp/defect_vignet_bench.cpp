// Dynamic defect suppression against the memory floor (a copy of the same
// bytes), and vignetting against cv::transform (a per-pixel 3x3 transform).
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/simd_switches.h"
#include "isp/dynamic_defect.h"
#include "isp/vignetting.h"

namespace vandrel {
namespace {

// A 12-megapixel frame: larger than the caches, as a camera frame is.
constexpr int kWidth = 4096;
// The frame holds 4096 x 3000 = 12,288,000 pixels, so a three-channel 16-bit image takes
// 73,728,000 bytes.
constexpr int kHeight = 3000;

// Makes a test image of `c` interleaved channels whose depth follows T, so the same call serves
// the 8-bit and the 16-bit benchmarks.
template <typename T>
cv::Mat Image(int c) {
    cv::Mat m(kHeight, kWidth, CV_MAKETYPE(cv::DataType<T>::depth, c));
    // The upper bound of randu is exclusive: bytes run from 0 to 199 and 16-bit samples from 0 to
    // 11999, below 2^14 = 16384.
    cv::randu(m, 0, sizeof(T) == 1 ? 200 : 12000);
    // Blurring in place ties each sample to its neighbours, so the image is smooth noise instead
    // of independent random values.
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.0);
    return m;
}

template <typename T>
void BM_DynamicDefect(benchmark::State& state) {
    InitSimdSwitches();
    const int c = static_cast<int>(state.range(0));
    cv::Mat frame = Image<T>(c);
    for (auto _ : state) {
        if constexpr (sizeof(T) == 2)
            DynamicDefectUshort(frame.ptr<T>(), kWidth, kHeight, c, 20, 100, true);
        else
            DynamicDefectByte(frame.ptr<T>(), kWidth, kHeight, c, 20, 100, true);
        // Forces the writes to the frame to count as visible, so the compiler cannot drop or
        // postpone work whose result is not read here.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame.total() * frame.elemSize());
}

template <typename T>
void BM_ImageMemoryFloor(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const cv::Mat a = Image<T>(c);
    // The clone allocates and writes the destination before timing starts, so first-touch page
    // costs stay out of the measured copy.
    cv::Mat b = a.clone();
    const size_t bytes = a.total() * a.elemSize();
    for (auto _ : state) {
        // One memcpy can cover the image because a freshly created or cloned Mat stores its rows
        // without gaps.
        std::memcpy(b.data, a.data, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

template <typename T>
void BM_ApplyVignet(benchmark::State& state) {
    InitSimdSwitches();
    const cv::Mat src = Image<T>(3);
    cv::Mat frame = src.clone();
    VignetTables tables;
    tables.Build({0.8, 0.1}, kWidth, kHeight);
    // The strip runs from row 0 to kHeight, so a single call corrects the whole frame.
    const VignetStripTables strip = VignetStrip(tables, kWidth, kHeight, 0, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        // The correction writes into `frame` itself, so each iteration starts again from `src`;
        // otherwise the gains would pile up from one iteration to the next. The copy runs with the
        // timer paused.
        src.copyTo(frame);
        state.ResumeTiming();
        if constexpr (sizeof(T) == 2)
            ApplyVignetUshortRgb(3, frame.ptr<T>(), kWidth, kHeight, strip, 14, true);
        else
            ApplyVignetByteRgb(3, frame.ptr<T>(), kWidth, kHeight, strip, 8, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame.total() * frame.elemSize());
}

template <typename T>
void BM_CvTransform(benchmark::State& state) {
    // Keeps OpenCV on one thread, so its time is not divided among cores.
    cv::setNumThreads(1);
    const cv::Mat src = Image<T>(3);
    // The destination already has the size and type that a 3x3 transform of three channels yields,
    // so cv::transform can reuse it instead of allocating.
    cv::Mat dst(src.size(), src.type());
    const cv::Matx33f m(1.2f, 0.1f, 0.05f, 0.1f, 1.3f, 0.05f, 0.1f, 0.1f, 1.25f);
    for (auto _ : state) {
        cv::transform(src, dst, m);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.total() * src.elemSize());
}

// Arg is the channel count that the body reads back through state.range(0).
BENCHMARK_TEMPLATE(BM_DynamicDefect, uint8_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DynamicDefect, uint16_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageMemoryFloor, uint8_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageMemoryFloor, uint16_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
// The vignetting and cv::transform runs alternate by sample type, so each pair sits together in
// the printed results.
BENCHMARK_TEMPLATE(BM_ApplyVignet, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CvTransform, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ApplyVignet, uint16_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CvTransform, uint16_t)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
