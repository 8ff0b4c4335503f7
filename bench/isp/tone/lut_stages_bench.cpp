// The table stages (curve, level range, tone-only colour stage, pseudo
// colour) beside cv::LUT on the same 8UC3 frame.
#include <opencv2/core.hpp>

#include <memory>
#include <random>
#include <vector>

#include "harness.h"
#include "isp/colour/color_transform.h"
#include "isp/tone/apply_curve.h"
#include "isp/tone/byte_lut.h"
#include "isp/tone/level_range.h"
#include "isp/tone/pseudo_color.h"
#include "isp/tone/pseudo_color_apply.h"

namespace vandrel::bench {
namespace {

// Runs the byte table stages against cv::LUT, and a 16-bit level range without a counterpart, at
// every standard frame size. CvLut and OnBytes return benchmark bodies that build their own frame
// and then repeat an in-place lookup on it; RegisterByteStages pairs them through AddComparison.
// RandomFrame uses a fixed seed, so the OnBytes bodies of one size start from equal samples. The
// curve and level tables are built at registration and shared with the bodies that read them.
template <typename Sample>
std::vector<Sample> RandomFrame(FrameSize size, uint32_t max) {
    std::vector<Sample> frame(size.Pixels() * 3);
    std::mt19937 rng(2);
    for (Sample& v : frame) v = static_cast<Sample>(rng() % (max + 1));
    return frame;
}

// Entry i holds the mirrored index, so 0 gives 255 and 255 gives 0 for 256 entries. Two passes
// cancel out, and a frame mapped in place again and again keeps its spread of values.
template <typename Sample>
std::vector<Sample> Reversed(size_t entries) {
    std::vector<Sample> t(entries);
    for (size_t i = 0; i < entries; ++i) t[i] = static_cast<Sample>(entries - 1 - i);
    return t;
}

// cv::LUT in place on an 8UC3 frame: one table for every channel, or one per
// channel.
BenchBody CvLut(FrameSize size, bool threeTables) {
    // size and threeTables are copied into the body, and the setup ahead of the loop stays outside
    // the timing.
    return [=](benchmark::State& state) {
        cv::Mat src(size.height, size.width, CV_8UC3);
        cv::randu(src, 0, 255);
        // A one-channel table serves all channels and a three-channel one gives each its own;
        // cv::LUT accepts no channel count other than 1 or that of src.
        cv::Mat lut(1, 256, threeTables ? CV_8UC3 : CV_8U);
        for (int i = 0; i < 256; ++i) {
            if (threeTables) {
                lut.at<cv::Vec3b>(i) = cv::Vec3b(uint8_t(255 - i), uint8_t(i / 2), uint8_t(i));
            } else {
                lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
            }
        }
        for (auto _ : state) {
            // Source and destination can be the same matrix because an 8-bit table keeps the
            // frame's type, so no new buffer is needed.
            cv::LUT(src, lut, src);
            benchmark::DoNotOptimize(src.data);
        }
    };
}

// One of our stages over an 8UC3 frame of random bytes, in place.
template <typename Stage>
BenchBody OnBytes(FrameSize size, Stage stage) {
    // stage is copied into the body along with whatever it captured. The frame is made anew each
    // time the body runs, so one comparison leaves no changed pixels behind for the next.
    return [=](benchmark::State& state) {
        std::vector<uint8_t> frame = RandomFrame<uint8_t>(size, 255);
        const auto w = static_cast<uint32_t>(size.width);
        const auto h = static_cast<uint32_t>(size.height);
        for (auto _ : state) {
            stage(w, h, frame.data());
            benchmark::DoNotOptimize(frame.data());
        }
    };
}

// Fills the palettes for one index, leaving the other settings as PseudoColorSettings sets them
// up, and returns them by value.
PseudoPalettes PalettesOf(int8_t index) {
    PseudoColorSettings s;
    s.pseudoIndex = index;
    PseudoPalettes palettes;
    UpdatePseudoColorByte(s, palettes);
    return palettes;
}

void RegisterByteStages(FrameSize size) {
    const std::string lut = "cv::LUT 8UC3";
    const std::string lut3 = "cv::LUT 8UC3, three tables";
    // The lambdas that read the curve hold copies of this shared_ptr, so it lives on after this
    // function returns for as long as such a body exists.
    const auto curve = std::make_shared<std::vector<uint8_t>>(Reversed<uint8_t>(256));
    AddComparison(
        {"curve 8UC3", lut, size, 6.0},
        OnBytes(size, [=](uint32_t w, uint32_t h,
                          uint8_t* f) { ApplyCurveByte(curve->data(), w, h, f, 3, true); }),
        CvLut(size, false));
    AddComparison({"MapBytes 8UC3 (plain)", lut, size, 6.0},
                  OnBytes(size,
                          [=](uint32_t w, uint32_t h, uint8_t* f) {
                              // The flat count, 6,220,800 for a 1920x1080 frame, is widened to
                              // size_t before multiplying. Only the last flag differs from the
                              // next comparison.
                              MapBytes(curve->data(), f, size_t{w} * h * 3, false, false);
                          }),
                  CvLut(size, false));
    AddComparison({"MapBytes 8UC3", lut, size, 6.0},
                  OnBytes(size,
                          [=](uint32_t w, uint32_t h, uint8_t* f) {
                              MapBytes(curve->data(), f, size_t{w} * h * 3, false, true);
                          }),
                  CvLut(size, false));

    const auto level = std::make_shared<std::vector<uint8_t>>(256, 3);
    const auto levelStage = [=](uint32_t w, uint32_t h, uint8_t* f) {
        // The reversed curve serves as the first and third table and a constant 3 as the second,
        // so two of the three share one piece of memory.
        ApplyLevelRangeByte(curve->data(), level->data(), curve->data(), w, h, f, 3);
    };
    // The same stage is registered twice: here against a one-table cv::LUT, as for the other
    // stages, and next against the three-table form that matches its own table count.
    AddComparison({"level range 8UC3", lut, size, 6.0}, OnBytes(size, levelStage),
                  CvLut(size, false));
    AddComparison({"level range 8UC3", lut3, size, 6.0}, OnBytes(size, levelStage),
                  CvLut(size, true));

    AddComparison({"tone-only colour stage 8UC3", lut, size, 6.0},
                  OnBytes(size,
                          [=](uint32_t w, uint32_t h, uint8_t* f) {
                              // The parameters are filled inside the stage, so this small setup is
                              // part of each timed pass.
                              ColorTransformParamsByte p;
                              p.toneLut = curve->data();
                              p.gamma = 120;
                              p.simdEnabled = true;
                              ColorTransformByte(p, w, h, f);
                          }),
                  CvLut(size, false));

    const auto palettes = std::make_shared<PseudoPalettes>(PalettesOf(19));
    const PaletteTables<uint8_t> tables{palettes->Red8(), palettes->Green8(), palettes->Blue8()};
    const auto pseudo = [=](uint32_t w, uint32_t h, uint8_t* f) {
        ApplyPseudoColor(w, h, f, 3, tables);
    };
    AddComparison({"pseudo colour 8UC3", lut, size, 6.0}, OnBytes(size, pseudo),
                  CvLut(size, false));
    AddComparison({"pseudo colour 8UC3", lut3, size, 6.0}, OnBytes(size, pseudo),
                  CvLut(size, true));
    AddComparison({"grey pseudo colour 8UC3", lut, size, 6.0},
                  OnBytes(size, [=](uint32_t w, uint32_t h,
                                    uint8_t* f) { ApplyPseudoColorMono(w, h, f, 3, tables); }),
                  CvLut(size, false));
}

// 16-bit level range: 65536-entry tables, against the floor only.
void RegisterUshortLevelRange(FrameSize size) {
    AddComparison(
        {"level range 16-bit 16UC3", "", size, 12.0},
        [=](benchmark::State& state) {
            std::vector<uint16_t> frame = RandomFrame<uint16_t>(size, 65535);
            // Samples reach 65535, so each table needs 65536 entries. As locals of the body they
            // need no shared_ptr. The 12.0 above is 6 bytes read plus 6 written per pixel.
            const std::vector<uint16_t> t0 = Reversed<uint16_t>(65536), t1(65536, 3),
                                        t2 = Reversed<uint16_t>(65536);
            for (auto _ : state) {
                ApplyLevelRangeUshort(t0.data(), t1.data(), t2.data(), 16, size.width, size.height,
                                      frame.data(), 3);
                benchmark::DoNotOptimize(frame.data());
            }
        },
        nullptr);
}

VANDREL_ISP_BENCH(LutStages) {
    for (FrameSize size : StandardFrames()) {
        RegisterByteStages(size);
        RegisterUshortLevelRange(size);
    }
}

}  // namespace
}  // namespace vandrel::bench
