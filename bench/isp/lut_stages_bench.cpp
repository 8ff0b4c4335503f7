// The table stages (curve, level range, tone-only colour stage, pseudo
// colour) beside cv::LUT on the same 8UC3 frame.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <random>
#include <vector>

#include "isp/apply_curve.h"
#include "isp/byte_lut.h"
#include "isp/color_transform.h"
#include "isp/level_range.h"
#include "isp/pseudo_color.h"
#include "isp/pseudo_color_apply.h"

namespace vandrel {
namespace {

// Times in-place table lookups over a 1920x1080 three-channel frame with Google Benchmark, one
// function per stage plus two cv::LUT references. Each function builds its frame and tables first
// and then repeats the lookup in the state loop, so the setup is not timed. The output of one pass
// is the input of the next, so the tables have to cover every value a pass can produce. Throughput
// is reported in pixels, 2,073,600 a pass, not in samples.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// The stage routines run single-threaded on one strip each; OpenCV's
// counterparts are timed on one thread as well.
const bool kOpenCvSingleThread = [] {
    // The initialiser exists for its side effect: it runs during static initialisation, ahead of
    // the timed loops, and the bool only gives the call a place to stand.
    cv::setNumThreads(1);
    return true;
}();

template <typename Sample>
std::vector<Sample> RandomFrame(uint32_t max) {
    std::vector<Sample> frame(size_t{kWidth} * kHeight * 3);
    std::mt19937 rng(2);
    // max + 1 is a 32-bit sum, so max has to stay below 2^32 - 1, where it would wrap to 0 and the
    // modulo would divide by zero. The fixed seed repeats the same samples on every run.
    for (Sample& v : frame) v = static_cast<Sample>(rng() % (max + 1));
    return frame;
}

template <typename Sample>
std::vector<Sample> Reversed(size_t entries) {
    std::vector<Sample> t(entries);
    // With 256 entries, 0 maps to 255 and 10 to 245. Applying the table twice restores the input,
    // so repeated in-place passes flip between two frames and do not drift towards a constant one.
    for (size_t i = 0; i < entries; ++i) t[i] = static_cast<Sample>(entries - 1 - i);
    return t;
}

void BM_CvLut8UC3(benchmark::State& state) {
    cv::Mat src(kHeight, kWidth, CV_8UC3);
    // randu excludes the upper bound, so the bytes run from 0 to 254.
    cv::randu(src, 0, 255);
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
    for (auto _ : state) {
        cv::LUT(src, lut, src);
        benchmark::DoNotOptimize(src.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CvLut8UC3)->Unit(benchmark::kMillisecond);

void BM_CvLutThreeTables8UC3(benchmark::State& state) {
    cv::Mat src(kHeight, kWidth, CV_8UC3);
    cv::randu(src, 0, 255);
    cv::Mat lut(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        // Over repeated passes the first channel alternates between v and 255 - v, the third stays
        // put, and the second halves until it reaches 0, which takes eight passes from 254.
        lut.at<cv::Vec3b>(i) = cv::Vec3b(uint8_t(255 - i), uint8_t(i / 2), uint8_t(i));
    }
    for (auto _ : state) {
        cv::LUT(src, lut, src);
        benchmark::DoNotOptimize(src.data);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CvLutThreeTables8UC3)->Unit(benchmark::kMillisecond);

void BM_ApplyCurveByte(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    const std::vector<uint8_t> curve = Reversed<uint8_t>(256);
    for (auto _ : state) {
        ApplyCurveByte(curve.data(), kWidth, kHeight, frame.data(), 3, true);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ApplyCurveByte)->Unit(benchmark::kMillisecond);

void BM_ApplyLevelRangeByte(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    // Parentheses matter for t1: it is 256 entries of value 3, whereas braces would mean a
    // two-element list.
    const std::vector<uint8_t> t0 = Reversed<uint8_t>(256), t1(256, 3), t2 = Reversed<uint8_t>(256);
    for (auto _ : state) {
        ApplyLevelRangeByte(t0.data(), t1.data(), t2.data(), kWidth, kHeight, frame.data(), 3);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ApplyLevelRangeByte)->Unit(benchmark::kMillisecond);

void BM_ApplyLevelRangeUshort(benchmark::State& state) {
    std::vector<uint16_t> frame = RandomFrame<uint16_t>(65535);
    // A 16-bit sample can be any index up to 65535, so each table needs all 65536 entries, 128 KiB
    // apiece and 384 KiB for the three.
    const std::vector<uint16_t> t0 = Reversed<uint16_t>(65536), t1(65536, 3),
                                t2 = Reversed<uint16_t>(65536);
    for (auto _ : state) {
        ApplyLevelRangeUshort(t0.data(), t1.data(), t2.data(), 16, kWidth, kHeight, frame.data(),
                              3);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ApplyLevelRangeUshort)->Unit(benchmark::kMillisecond);

void BM_ToneOnlyColorStageByte(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    const std::vector<uint8_t> tone = Reversed<uint8_t>(256);
    ColorTransformParamsByte p;
    p.toneLut = tone.data();
    p.gamma = 120;
    p.simdEnabled = true;
    for (auto _ : state) {
        ColorTransformByte(p, kWidth, kHeight, frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ToneOnlyColorStageByte)->Unit(benchmark::kMillisecond);

void BM_ApplyPseudoColorByte(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    PseudoColorSettings s;
    s.pseudoIndex = 19;
    PseudoPalettes palettes;
    // Has to come before the Red8, Green8 and Blue8 reads, since the tables are taken from the
    // palettes it fills. Outside the loop, it leaves the figure to cover applying a palette and
    // not building one.
    UpdatePseudoColorByte(s, palettes);
    const PaletteTables<uint8_t> tables{palettes.Red8(), palettes.Green8(), palettes.Blue8()};
    for (auto _ : state) {
        ApplyPseudoColor(kWidth, kHeight, frame.data(), 3, tables);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ApplyPseudoColorByte)->Unit(benchmark::kMillisecond);

void BM_ApplyPseudoColorMonoByte(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    PseudoColorSettings s;
    s.pseudoIndex = 19;
    PseudoPalettes palettes;
    UpdatePseudoColorByte(s, palettes);
    const PaletteTables<uint8_t> tables{palettes.Red8(), palettes.Green8(), palettes.Blue8()};
    for (auto _ : state) {
        ApplyPseudoColorMono(kWidth, kHeight, frame.data(), 3, tables);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ApplyPseudoColorMonoByte)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

void BM_MapBytes(benchmark::State& state) {
    std::vector<uint8_t> frame = RandomFrame<uint8_t>(255);
    const std::vector<uint8_t> curve = Reversed<uint8_t>(256);
    for (auto _ : state) {
        // MapBytes takes a flat sample count, 6,220,800 here, in place of width and height. The
        // registered argument 0 or 1 becomes its last flag, giving two result lines from one body.
        MapBytes(curve.data(), frame.data(), frame.size(), false, state.range(0) != 0);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MapBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel
