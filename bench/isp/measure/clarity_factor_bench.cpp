// The clarity factor beside cv::meanStdDev on the same window.
#include <opencv2/core.hpp>

#include "base/simd_switches.h"
#include "isp/measure/clarity_factor.h"
#include "side_by_side.h"

namespace vandrel::bench {
namespace {

// Times CalcClarityFactor and cv::meanStdDev over the same centred window of one synthetic image.
// Clarity builds the image and a cv::Mat view of it, then hands both calls to SideBySide, which
// alternates them. ClarityByte and ClarityWord fix the sample type and depth for the registrations
// at the end. InitSimdSwitches runs during static initialisation, ahead of the timed runs.
const bool kSimdRead = (InitSimdSwitches(), true);

template <typename Sample>
void Clarity(benchmark::State& state, Size size, int channels, int depth, int cvType, int bits) {
    // Rows round up to a multiple of four bytes: 15 samples become 16, which is 16 bytes for
    // uint8_t and 32 for uint16_t.
    const size_t rowSamples = sizeof(Sample) == 1 ? (size.width * channels + 3) / 4 * 4
                                                  : (size.width * channels + 1) / 2 * 2;
    std::vector<Sample> image = Scene<Sample>(rowSamples, size.height, depth);
    // No pixels are copied, so image must outlive mat and window; the step is given in bytes.
    const cv::Mat mat(size.height, size.width, cvType, image.data(), rowSamples * sizeof(Sample));
    // The centred window of half each dimension.
    const uint32_t ww = size.width / 2, wh = size.height / 2, x = size.width / 4,
                   y = size.height / 4;
    const cv::Mat window = mat(cv::Rect(x, y, ww, wh));
    // Times are divided by the window's pixels, not the image's: 2048 * 1500 for the 4096x3000
    // frame.
    SideBySide(
        state, size_t{ww} * wh,
        [&] {
            benchmark::DoNotOptimize(
                CalcClarityFactor(image.data(), bits, size.width, size.height, x, y, ww, wh, true));
        },
        [&] {
            cv::Scalar mean, deviation;
            cv::meanStdDev(window, mean, deviation);
            benchmark::DoNotOptimize(deviation);
        });
}

void ClarityByte(benchmark::State& state, Size size, int channels, int cvType, int bits) {
    Clarity<uint8_t>(state, size, channels, 8, cvType, bits);
}
void ClarityWord(benchmark::State& state, Size size, int channels, int cvType, int bits) {
    // Samples carry 12 significant bits, while bits counts the storage of a whole pixel, 16 or 48.
    Clarity<uint16_t>(state, size, channels, 12, cvType, bits);
}

BENCHMARK_CAPTURE(ClarityByte, grey8_large, kLarge, 1, CV_8UC1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClarityByte, grey8_hd, kHd, 1, CV_8UC1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClarityWord, grey16_large, kLarge, 1, CV_16UC1, 16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClarityByte, rgb24_large, kLarge, 3, CV_8UC3, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClarityWord, rgb48_large, kLarge, 3, CV_16UC3, 48)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
