/*
 * Exercises the monochrome path behind PlbProcessFrame in two ways. RunRamp sends a 12-bit ramp
 * through a fresh pipeline after a callback has changed its settings, so a test can compare the
 * image with the neutral one. The histogram test keeps one pipeline over four frames, because it
 * is about what stays published from one frame to the next and when the hook runs.
 */
#include "control/process_mono.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control/process_frame.h"
#include "control/stats_trailer.h"
#include "control_fixture.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_setters.h"

namespace vandrel {
namespace {

using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;
using test::MonoModel;

constexpr size_t kPixels = 640 * 480;

// A 12-bit grey ramp through the monochrome path into Grey8.
std::vector<uint8_t> RunRamp(const std::function<void(PlPipeline&)>& set) {
    ControlOwner owner(MonoModel(12));
    // The pipeline has to exist before the callback runs, since the callback changes the object
    // behind owner.Live().
    MakePipeline(owner, kFormatRaw12, kOutputGrey8);
    set(*owner.Live());
    FrameBuffers b(kPixels);
    // 307200 pixels hold exactly 75 full ramps, so each 12-bit value from 0 to 4095 occurs in the
    // frame.
    for (size_t i = 0; i < kPixels; ++i) b.frame16()[i] = static_cast<uint16_t>(i % 4096);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1, 0);
    return std::vector<uint8_t>(b.output.begin(), b.output.begin() + kPixels);
}

TEST(ProcessMono, NeutralSettingsSkipTheToneStage) {
    const auto neutral = RunRamp([](PlPipeline&) {});
    // The demosaic turns the frame's rows over (the frame arrives top-down).
    for (size_t i = 0; i < kPixels; i += 997) {
        // For i = 0 the source is row 479, index 306560. Modulo 4096 that is 3456, and shifted by
        // four it gives 216 in the first output byte.
        const size_t in = (479 - i / 640) * 640 + i % 640;
        ASSERT_EQ(neutral[i], (in % 4096) >> 4) << i;
    }
    struct Case {
        const char* name;
        int32_t contrast, gamma, brightness;
    };
    // Gamma 101 is one step from the neutral 100, so even the smallest change must bring the tone
    // stage in.
    const Case cases[] = {{"gamma 101", 0, 101, 0}, {"contrast 5", 5, 100, 0}};
    for (const Case& c : cases) {
        const auto toned =
            RunRamp([&](PlPipeline& p) { PL_SetContrastGamma(&p, c.contrast, c.gamma); });
        EXPECT_NE(toned, neutral) << c.name;
    }
}

TEST(ProcessMono, BlackLevelAtTheTopOfTwelveBitsClearsEverySample) {
    const auto out =
        RunRamp([](PlPipeline& p) { std::fill_n(p.settings.blackOffset, 3, uint16_t{4095}); });
    // 4095 is the largest sample and becomes 0. Smaller samples must stop at 0 as well; a wrapped
    // subtraction would leave bright pixels.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 0; }));
}

TEST(ProcessMono, GreyPairAloneDecidesTheLevelRange) {
    const auto neutral = RunRamp([](PlPipeline&) {});
    const auto colourPairs = RunRamp([](PlPipeline& p) {
        // The first three pairs are narrowed while the fourth, the grey one, stays at 0 to 255, so
        // the image must not change. The second run does the reverse.
        const uint8_t low[4] = {10, 20, 30, 0}, high[4] = {100, 110, 120, 255};
        PL_SetLevelRange(&p, low, high);
    });
    EXPECT_EQ(colourPairs, neutral);
    const auto grey = RunRamp([](PlPipeline& p) {
        const uint8_t low[4] = {0, 0, 0, 50}, high[4] = {255, 255, 255, 200};
        PL_SetLevelRange(&p, low, high);
    });
    EXPECT_NE(grey, neutral);
}

PlModelInfo TrailerModel() {
    PlModelInfo m = MonoModel(8);
    m.flags |= plflag::kHardwareLevelRange;
    return m;
}

// The camera's histogram serves unbinned frames; binned frames are counted
// here; a trailer without its valid bit keeps the last one published.
TEST(ProcessMono, HistogramFromTheTrailerOrCounted) {
    ControlOwner owner(TrailerModel());
    MakePipeline(owner, kFormatRaw8, kOutputGrey8);
    PlPipeline& p = *owner.Live();
    int hooks = 0;
    p.histoCallback = [](const float*, const float*, const float*, const float*, void* ctx) {
        ++*static_cast<int*>(ctx);
    };
    p.histoContext = &hooks;
    FrameBuffers b(kPixels);
    // Counting the image would fill bin 200, while the trailer fills bin 7, so the bin that is
    // occupied tells where the histogram came from.
    std::fill_n(b.frame.data(), kPixels, 200);
    uint8_t* t = b.frame.data() + kPixels;
    const uint64_t count = 12345;
    // The trailer holds 64-bit counts, which puts bin 7 at byte 56 of the histogram.
    std::memcpy(t + trailer::kMonoHistogram + 8 * 7, &count, 8);
    t[trailer::kMonoHistogramValid] = 1;

    p.histoRequest = 1;
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(p.histogram.luma[7], 12345.0f);
    EXPECT_EQ(p.histogram.blue[7], 12345.0f);
    EXPECT_EQ(p.histogram.luma[200], 0.0f);

    t[trailer::kMonoHistogramValid] = 0;
    p.histoRequest = 1;
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(p.histogram.luma[7], 12345.0f);
    // The hook runs for this request too, although the histogram it reports is the earlier one.
    EXPECT_EQ(hooks, 2);

    // Binned by 2: 320 x 240 samples of 200, counted in software. The trailer
    // still sits after the unbinned frame.
    p.histoRequest = 1;
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 2, 0);
    EXPECT_EQ(p.histogram.luma[200], 320.0f * 240.0f);
    EXPECT_EQ(p.histogram.luma[7], 0.0f);
    EXPECT_EQ(hooks, 3);
    // The request is cleared once served, so the next frame, sent without one, leaves the hook
    // count at 3.
    EXPECT_EQ(p.histoRequest, 0);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(hooks, 3);
}

}  // namespace
}  // namespace vandrel
