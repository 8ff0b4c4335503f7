// Own blur and the whole unsharp mask against cv::GaussianBlur (same kernel
// width and sigma, replicated border, one thread); the AVX2 sharpening pass
// against copies of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/unsharp_mask.h"
#include "isp/usm_blur.h"

namespace vandrel {
namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// Sigma that OpenCV would derive itself from a kernel of n taps, written out so both blurs are
// compared at the same width and strength. Radius 2 gives n = 5 and (2 - 1) * 0.3 + 0.8 = 1.1;
// radius 10 gives n = 21 and 9 * 0.3 + 0.8 = 3.5.
double Sigma(int radius) {
    const int n = 2 * radius + 1;
    return ((n - 1) * 0.5 - 1) * 0.3 + 0.8;
}

template <typename T>
cv::Mat RandomMat(int c) {
    cv::Mat m(kHeight, kWidth, CV_MAKETYPE(cv::DataType<T>::depth, c));
    // The upper bound of randu is exclusive: bytes cover 0 to 255, while 16-bit samples stop at
    // 16383, so they fit the 14 bits that the sharpening calls below are given.
    cv::randu(m, 0, sizeof(T) == 1 ? 256 : 16384);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.0);  // some structure, like an image
    return m;
}

// Times the blur alone: the image, both work buffers and the kernel are made before the loop.
// range(0) is the radius and range(1) the channel count, in the order BlurArgs passes them.
template <typename T>
void BM_OwnBlur(benchmark::State& state) {
    InitSimdSwitches();
    const int radius = static_cast<int>(state.range(0));
    const int c = static_cast<int>(state.range(1));
    const cv::Mat src = RandomMat<T>(c);  // rows are already a multiple of 4 bytes
    // Mat::step is in bytes but the blur takes its stride in samples, hence the division. Three
    // 16-bit channels give 12288 / 2 = 6144.
    const size_t stride = src.step / sizeof(T);
    cv::Mat tmp(src.size(), src.type()), dst(src.size(), src.type());
    const BlurKernel k = MakeBlurKernel(radius);
    for (auto _ : state) {
        if constexpr (sizeof(T) == 2)
            BlurUshort(k, src.ptr<T>(), tmp.ptr<T>(), dst.ptr<T>(), kWidth, kHeight, c, stride,
                       true);
        else
            BlurByte(k, src.ptr<T>(), tmp.ptr<T>(), dst.ptr<T>(), kWidth, kHeight, c, stride, true);
        // Makes the compiler assume the output is read, so the writes to dst cannot be dropped as
        // dead.
        benchmark::ClobberMemory();
    }
    // Counts the source image once per iteration, whatever the routine reads and writes in
    // between, so throughputs of different routines on the same image compare directly. One 16-bit
    // three-channel image is 2048 * 1536 * 6 = 18874368 bytes.
    state.SetBytesProcessed(state.iterations() * src.total() * src.elemSize());
}

template <typename T>
void BM_CvGaussianBlur(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    const int c = static_cast<int>(state.range(1));
    const cv::Mat src = RandomMat<T>(c);
    cv::Mat dst(src.size(), src.type());
    const int n = 2 * radius + 1;
    // This setting is global to OpenCV and is not restored, so it also holds for benchmarks that
    // run later in the process.
    cv::setNumThreads(1);  // the pipeline sharpens on one thread
    for (auto _ : state) {
        cv::GaussianBlur(src, dst, cv::Size(n, n), Sigma(radius), Sigma(radius),
                         cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.total() * src.elemSize());
}

// Times the complete mask, which works in place on frame. src keeps the untouched image, and
// scratch lives outside the loop so that it is carried from one iteration to the next.
template <typename T>
void BM_UnsharpMask(benchmark::State& state) {
    InitSimdSwitches();
    const int radius = static_cast<int>(state.range(0));
    const int c = static_cast<int>(state.range(1));
    const cv::Mat src = RandomMat<T>(c);
    cv::Mat frame = src.clone();
    UsmScratch scratch;
    const UsmParams p{150, radius, 2, static_cast<uint8_t>(c), 14, c == 1 ? 3u : 0u, true};
    for (auto _ : state) {
        // The frame is restored with the clock stopped. Without the copy each iteration would
        // sharpen the result of the one before, and the content would drift away from the test
        // image.
        state.PauseTiming();
        src.copyTo(frame);
        state.ResumeTiming();
        if constexpr (sizeof(T) == 2)
            ApplyUsmUshort(p, scratch, frame.ptr<T>(), kWidth, kHeight);
        else
            ApplyUsmByte(p, scratch, frame.ptr<T>(), kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.total() * src.elemSize());
}

// Times only the step that combines source and blur; the blur is prepared once, outside the loop.
// The single argument is the channel count, since no radius is involved here.
template <typename T>
void BM_SharpenPassAvx2(benchmark::State& state) {
    InitSimdSwitches();
    const int c = static_cast<int>(state.range(0));
    const cv::Mat src = RandomMat<T>(c);
    cv::Mat blurred, frame = src.clone();
    // A width of 5 with sigma 1.1 is the same blur that radius 2 gives through Sigma.
    cv::GaussianBlur(src, blurred, cv::Size(5, 5), 1.1);
    for (auto _ : state) {
        if constexpr (sizeof(T) == 2)
            ApplyUsmUshortAvx2(src.ptr<T>(), blurred.ptr<T>(), frame.ptr<T>(), kWidth, kHeight, c,
                               c == 1 ? 1 : 3, 14, 192, 2);
        else
            ApplyUsmByteAvx2(src.ptr<T>(), blurred.ptr<T>(), frame.ptr<T>(), kWidth, kHeight, c,
                             c == 1 ? 1 : 3, 192, 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.total() * src.elemSize());
}

// The floor of a pass that reads three images and writes one: two copies.
template <typename T>
void BM_SharpenFloor(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const cv::Mat a = RandomMat<T>(c), b = RandomMat<T>(c);
    cv::Mat d = a.clone(), e = a.clone();
    const size_t bytes = a.total() * a.elemSize();
    for (auto _ : state) {
        // Two copies read two images and write two, four streams in total, as many as the three
        // reads and one write of the real pass.
        std::memcpy(d.data, a.data, bytes);
        std::memcpy(e.data, b.data, bytes);
        benchmark::ClobberMemory();
    }
    // Only one image is counted although two are copied, to match the byte count of
    // BM_SharpenPassAvx2; counting both would double the floor's throughput beside it.
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Registers four runs per benchmark: radius 2 and 10, each with 1 and 3 channels.
void BlurArgs(benchmark::internal::Benchmark* b) {
    for (int r : {2, 10})
        for (int c : {1, 3}) b->Args({r, c});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_OwnBlur, uint8_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_CvGaussianBlur, uint8_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_OwnBlur, uint16_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_CvGaussianBlur, uint16_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_UnsharpMask, uint8_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_UnsharpMask, uint16_t)->Apply(BlurArgs);
BENCHMARK_TEMPLATE(BM_SharpenPassAvx2, uint8_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SharpenFloor, uint8_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SharpenPassAvx2, uint16_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SharpenFloor, uint16_t)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
