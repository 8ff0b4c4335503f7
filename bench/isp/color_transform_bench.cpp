// Colour stage (matrix with hue/saturation, and matrix fused with the tone
// LUT) beside cv::transform with a 3x3 matrix (and cv::LUT after it).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <random>
#include <vector>

#include "base/simd_switches.h"
#include "isp/color_matrix.h"
#include "isp/color_transform.h"

namespace vandrel {
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// The stage routines run single-threaded on one strip each; OpenCV's
// counterparts are timed on one thread as well.
const bool kOpenCvSingleThread = [] {
    // Runs during static initialisation, before any benchmark starts.
    cv::setNumThreads(1);
    return true;
}();
// Each row sums to 1, so the matrix alone leaves greys unchanged: 1.6 - 0.4 - 0.2 = 1.
const double kCameraMatrix[9] = {1.6, -0.4, -0.2, -0.3, 1.5, -0.2, -0.1, -0.5, 1.6};

template <typename Sample>
std::vector<Sample> RandomFrame(uint32_t max) {
    std::vector<Sample> frame(size_t{kWidth} * kHeight * 3);
    // The fixed seed gives the same frame in every run, so timings compare across runs.
    std::mt19937 rng(1);
    for (Sample& v : frame) v = static_cast<Sample>(rng() % (max + 1));
    return frame;
}

// Prepares matrix, tone table and frame outside the timed loop. Argument 0 of the state is the
// SIMD switch and argument 1 the saturation. The sample type must fit the depth: uint8_t with 8,
// uint16_t with 12.
template <typename Sample>
void RunColorStage(benchmark::State& state, uint8_t depth, bool tone) {
    ColorMatrixTables tables;
    HsbMatrixParams h;
    h.hue = 10;
    h.saturation = static_cast<int32_t>(state.range(1));
    h.colorMatrix = kCameraMatrix;
    CalcHsbMatrix(h, tables);
    std::vector<Sample> lut(size_t{1} << depth);
    // A reversing table of 2^depth entries: at 8 bits 0 becomes 255 and 10 becomes 245.
    for (size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<Sample>(lut.size() - 1 - i);
    ColorTransformParams<Sample> p;
    p.hue = h.hue;
    p.saturation = h.saturation;
    p.matrixActive = true;
    p.matrixQ14 = tables.q14;
    p.hsbRow0 = tables.hsb;
    p.toneLut = lut.data();
    // The table is handed over in both cases; gamma alone sets the tone runs apart from the plain
    // ones.
    p.gamma = tone ? 120 : 100;
    p.bitDepth = depth;
    p.simdEnabled = state.range(0) != 0;
    // lut.size() - 1 is the top sample value, 255 or 4095, so every sample has an entry in the
    // table.
    std::vector<Sample> frame = RandomFrame<Sample>(static_cast<uint32_t>(lut.size() - 1));
    for (auto _ : state) {
        // Works in place, so each pass takes the previous pass's output as its input.
        if constexpr (sizeof(Sample) == 1) {
            ColorTransformByte(p, kWidth, kHeight, frame.data());
        } else {
            ColorTransformUshort(p, kWidth, kHeight, frame.data());
        }
        benchmark::DoNotOptimize(frame.data());
    }
    // Items are pixels, 2,073,600 per pass, not samples, so 8-bit and 16-bit rates can be
    // compared.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ColorTransformByte(benchmark::State& state) {
    RunColorStage<uint8_t>(state, 8, false);
}
void BM_ColorTransformByteTone(benchmark::State& state) {
    RunColorStage<uint8_t>(state, 8, true);
}
void BM_ColorTransformUshort(benchmark::State& state) {
    RunColorStage<uint16_t>(state, 12, false);
}
void BM_ColorTransformUshortTone(benchmark::State& state) {
    RunColorStage<uint16_t>(state, 12, true);
}
// Arguments: SIMD switch; saturation (150 keeps every coefficient below 2,
// 255 goes beyond, which needs wider sums at 16 bits).
#define COLOR_STAGE_ARGS ArgsProduct({{0, 1}, {150, 255}})->Unit(benchmark::kMillisecond)
// The macro expands to the product of both argument lists, four runs for each benchmark: SIMD off
// and on, each at both saturations.
BENCHMARK(BM_ColorTransformByte)->COLOR_STAGE_ARGS;
BENCHMARK(BM_ColorTransformByteTone)->COLOR_STAGE_ARGS;
BENCHMARK(BM_ColorTransformUshort)->COLOR_STAGE_ARGS;
BENCHMARK(BM_ColorTransformUshortTone)->COLOR_STAGE_ARGS;

// Reads src and writes a separate dst, where the colour stage works in place. The table has 256
// entries, so lutAfter belongs with 8-bit types, as the callers below use it.
void RunCvTransform(benchmark::State& state, int type, bool lutAfter) {
    cv::Mat src(kHeight, kWidth, type);
    cv::randu(src, 0, type == CV_8UC3 ? 255 : 4095);
    // The first cv::transform allocates it; later passes find the size and type right and reuse
    // the memory.
    cv::Mat dst;
    cv::Matx33f m;
    for (int i = 0; i < 9; ++i) m.val[i] = static_cast<float>(kCameraMatrix[i]);
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
    for (auto _ : state) {
        cv::transform(src, dst, m);
        if (lutAfter) cv::LUT(dst, lut, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_CvTransform8UC3(benchmark::State& state) {
    RunCvTransform(state, CV_8UC3, false);
}
void BM_CvTransformLut8UC3(benchmark::State& state) {
    RunCvTransform(state, CV_8UC3, true);
}
void BM_CvTransform16UC3(benchmark::State& state) {
    RunCvTransform(state, CV_16UC3, false);
}
BENCHMARK(BM_CvTransform8UC3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvTransformLut8UC3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvTransform16UC3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
