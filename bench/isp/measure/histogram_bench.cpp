// Histograms beside cv::calcHist.
#include <opencv2/imgproc.hpp>

#include "isp/measure/histogram.h"
#include "isp/measure/histogram_full_depth.h"
#include "side_by_side.h"

namespace vandrel::bench {
namespace {

// Times the project's histogram routines against cv::calcHist on synthetic frames, through
// SideBySide. CalcHist counts channel 0 of one image into equal bins from 0 up to but excluding
// top, so 256 bins with top 4096 are 16 values wide and sample 1000 lands in bin 62, just as 1000
// >> 4 gives 62. Each benchmark wraps its pixel buffer in a cv::Mat without copying, so the vector
// has to outlive the matrix. The result matrix is created inside the timed call, and its
// allocation counts towards the reference.
cv::Mat CalcHist(const cv::Mat& image, int bins, float top) {
    const int channels[] = {0};
    const int sizes[] = {bins};
    const float range[] = {0, top};
    // calcHist wants one range per dimension; with uniform bins the two outer limits are enough.
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&image, 1, channels, cv::Mat(), hist, 1, sizes, ranges);
    return hist;
}

// 256 bins of one 8-bit channel.
void GreyByte(benchmark::State& state, Size size) {
    std::vector<uint8_t> frame = Scene<uint8_t>(size.width, size.height, 8);
    const cv::Mat mat(size.height, size.width, CV_8UC1, frame.data());
    HistogramParams params{8, 1, nullptr, nullptr};
    HistogramCounts counts;
    SideBySide(
        state, size.Pixels(),
        [&] {
            CalcHistogramByte(params, true, frame.data(), size.width, size.height, false, counts);
            benchmark::DoNotOptimize(counts);
        },
        [&] { benchmark::DoNotOptimize(CalcHist(mat, 256, 256)); });
}

// Luma, red, green and blue of 8-bit RGB beside one channel's calcHist.
void ColourByte(benchmark::State& state, Size size) {
    // Three interleaved samples a pixel: at 4096x3000 our routine is given 36,864,000 bytes and
    // calcHist 12,288,000, while both times are divided by the same pixel count.
    std::vector<uint8_t> frame = Scene<uint8_t>(size.width * 3, size.height, 8);
    std::vector<uint8_t> grey = Scene<uint8_t>(size.width, size.height, 8);
    const cv::Mat mat(size.height, size.width, CV_8UC1, grey.data());
    HistogramParams params{8, 3, nullptr, nullptr};
    HistogramCounts counts;
    SideBySide(
        state, size.Pixels(),
        [&] {
            CalcHistogramByte(params, false, frame.data(), size.width, size.height, false, counts);
            benchmark::DoNotOptimize(counts);
        },
        [&] { benchmark::DoNotOptimize(CalcHist(mat, 256, 256)); });
}

// The full-depth histogram of 12-bit grey beside a 4096-bin calcHist of 16U.
void FullDepthTwelveBit(benchmark::State& state, Size size) {
    std::vector<uint16_t> frame = Scene<uint16_t>(size.width, size.height, 12);
    const cv::Mat mat(size.height, size.width, CV_16UC1, frame.data());
    uint32_t sink = 0;
    // The lambda captures nothing, so its state travels through context, which must point to a
    // uint32_t. Adding one bin to sink makes the counts observable; the sum may wrap, which is
    // well defined for unsigned values.
    auto receive = [](const uint32_t* counts, uint32_t, void* context) {
        *static_cast<uint32_t*>(context) += counts[100];
    };
    SideBySide(
        state, size.Pixels(),
        [&] {
            HistogramCallbackUshort({12, 1}, frame.data(), size.width, size.height, true, receive,
                                    &sink);
            benchmark::DoNotOptimize(sink);
        },
        [&] { benchmark::DoNotOptimize(CalcHist(mat, 4096, 4096)); });
}

// 256 bins of 12-bit grey (each sample >> 4) beside calcHist of 16U.
void GreyTwelveBit(benchmark::State& state, Size size) {
    std::vector<uint16_t> frame = Scene<uint16_t>(size.width, size.height, 12);
    const cv::Mat mat(size.height, size.width, CV_16UC1, frame.data());
    // Depth 12 has to agree with the Scene call above and with top 4096 below, because calcHist
    // leaves out samples at or above top.
    HistogramParams params{12, 1, nullptr, nullptr};
    HistogramCounts counts;
    SideBySide(
        state, size.Pixels(),
        [&] {
            CalcHistogramUshort(params, true, frame.data(), size.width, size.height, false, counts);
            benchmark::DoNotOptimize(counts);
        },
        [&] { benchmark::DoNotOptimize(CalcHist(mat, 256, 4096)); });
}

BENCHMARK_CAPTURE(GreyByte, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GreyByte, hd, kHd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ColourByte, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ColourByte, hd, kHd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GreyTwelveBit, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullDepthTwelveBit, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullDepthTwelveBit, hd, kHd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
