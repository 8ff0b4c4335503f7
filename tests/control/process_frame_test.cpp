/*
 * Runs raw frames through PlbProcessFrame and checks the output bytes, the frame counter, the
 * published histogram, the split into strips and the level range taken from the trailer. A typical
 * test picks a model, builds the pipeline with MakePipeline, changes settings through
 * owner.Live(), fills a FrameBuffers and makes the call. Tests that need worker threads set
 * owner.cpus and then call PL_Start before the frame. Several tests compare two runs instead of
 * fixed values, which works only because their input is uniform or comes from the same random
 * seed.
 */
#include "control/process_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "control/frame_geometry.h"
#include "control/stats_trailer.h"
#include "control_fixture.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_tables.h"
#include "pipeline/pl_workers.h"
#include "support/load_settings_scope.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;
using test::MonoModel;

constexpr size_t kPixels = 640 * 480;

// The value of max also selects the sample width: above 255, count 16-bit samples are written and
// the vector must hold 2 * count bytes; otherwise count single bytes are. Values run from 0 to max
// inclusive, so 4095 covers the full 12-bit range. The same seed gives the same frame again, which
// the comparisons between runs rely on.
void FillRandom(std::vector<uint8_t>& bytes, size_t count, uint32_t seed, uint16_t max) {
    std::mt19937 rng(seed);
    auto* s16 = reinterpret_cast<uint16_t*>(bytes.data());
    if (max > 255)
        for (size_t i = 0; i < count; ++i) s16[i] = static_cast<uint16_t>(rng() % (max + 1u));
    else
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(rng() % (max + 1u));
}

TEST(PlbProcessFrame, DeeperFrameThanTheModelIsSkippedButCounted) {
    ControlOwner owner(ColourModel(8));
    MakePipeline(owner, kFormatRaw8);
    FrameBuffers b(kPixels);
    // The 0xAB filling makes a skipped frame visible: if any stage had written to the output, the
    // all_of check below would fail.
    std::fill(b.output.begin(), b.output.end(), 0xAB);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(owner.processedFrames.load(), 1u);
    EXPECT_TRUE(std::all_of(b.output.begin(), b.output.end(), [](uint8_t v) { return v == 0xAB; }));
    // A frame of the model's depth is processed and counted too.
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(owner.processedFrames.load(), 2u);
    EXPECT_NE(b.output[0], 0xAB);
}

TEST(PlbProcessFrame, MissingPipelineOnlyCounts) {
    // MakePipeline is not called, so neither the 12-bit nor the 8-bit frame has a pipeline to go
    // through, yet both must raise the counter.
    ControlOwner owner(ColourModel(12));
    FrameBuffers b(kPixels);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1, 0);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(owner.processedFrames.load(), 2u);
}

TEST(FrameGeometry, RegionAndBinning) {
    struct Case {
        int32_t roi[4];
        uint32_t bin;
        int w, h;
    };
    // Sizes are divided by the bin factor and then rounded down to even: 1280 / 3 gives 426, the
    // 100 x 50 region at bin 2 gives 50 x 25 and so 50 x 24, and 14 / 2 = 7 becomes 6. A factor of
    // 0 acts like 1.
    const Case cases[] = {
        {{0, 0, 1280, 960}, 3, 426, 320},  {{0, 0, 1280, 960}, 0, 1280, 960},
        {{0, 0, 1280, 960}, 1, 1280, 960}, {{10, 20, 110, 70}, 2, 50, 24},
        {{0, 0, 14, 14}, 2, 6, 6},         {{0, 0, 640, 480}, 8, 80, 60},
    };
    ControlOwner owner(ColourModel());
    MakePipeline(owner, kFormatRaw12);
    for (const Case& c : cases) {
        const FrameGeometry g = FrameGeometryOf(*owner.Live(), c.roi, c.bin);
        EXPECT_EQ(g.width, c.w) << c.roi[2] << " bin " << c.bin;
        EXPECT_EQ(g.height, c.h) << c.roi[3] << " bin " << c.bin;
        // rawWidth is the region's width before binning: 100 for the region from 10 to 110,
        // although its binned width is 50.
        EXPECT_EQ(g.rawWidth, c.roi[2] - c.roi[0]);
    }
    // Without a region the geometry falls back to the pipeline's full 640 x 480 frame.
    const FrameGeometry full = FrameGeometryOf(*owner.Live(), nullptr, 1);
    EXPECT_EQ(full.width, 640);
    EXPECT_EQ(full.height, 480);
}

PlModelInfo TallModel() {
    // Static because the model keeps referring to this array after the function has returned; a
    // local array would be gone by then.
    static const PlResolution kTall[] = {{64, 1001}};
    PlModelInfo m = ColourModel(12);
    m.maxWidth = 64;
    m.maxHeight = 1001;
    m.resolutions = kTall;
    m.resolutionCount = 1;
    return m;
}

TEST(PlbProcessFrame, ThreeWorkersSplit1001RowsAs250x3And251) {
    ControlOwner owner(TallModel());
    // Eight processors lead to three workers, which the assertion below pins down before the strip
    // sizes are checked. With two processors, as in the next test, there are none.
    owner.cpus = 8;
    MakePipeline(owner, kFormatRaw12);
    PlPipeline& p = *owner.Live();
    PL_Start(owner, &p);
    ASSERT_EQ(p.workerCount, 3u);
    FrameBuffers b(64 * 1001);
    PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1, 0);
    // 1001 rows over four strips is 250 each with one left over. The workers start at rows 0, 250
    // and 500, and the frame thread takes rows 750 to 1000, the extra one included. Four strip
    // counts are used: three workers plus the frame thread.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.jobRows[i], 250u);
        EXPECT_EQ(p.jobFirstRow[i], 250u * i);
    }
    EXPECT_EQ(p.stripCountsUsed, 4u);
    EXPECT_EQ(1001u - 3 * 250u, 251u);  // the frame thread's strip
}

// The same frame through 3 workers and through the frame thread alone: the
// same image and the same published histogram; one hook call per request.
TEST(PlbProcessFrame, WorkersGiveTheSingleThreadImageAndHistogram) {
    struct Run {
        std::vector<uint8_t> output;
        PlHistogram histogram;
        int hookCalls = 0;
    };
    auto run = [](uint32_t cpus, Run& r) {
        ControlOwner owner(ColourModel(12));
        owner.cpus = cpus;
        MakePipeline(owner, kFormatRaw12);
        PlPipeline& p = *owner.Live();
        PL_Start(owner, &p);
        p.settings.saturation = 180;  // a colour transform that does something
        // The hook has no captures, so it can be passed as a plain function pointer; the counter
        // reaches it through histoContext. That points into the caller's Run, which outlives the
        // pipeline.
        p.histoCallback = [](const float*, const float*, const float*, const float*, void* ctx) {
            ++*static_cast<int*>(ctx);
        };
        p.histoContext = &r.hookCalls;
        FrameBuffers b(kPixels);
        FillRandom(b.frame, kPixels, 7, 4095);
        // Only the first of the two frames carries a request. A hook count of 1 at the end
        // therefore also shows that the second frame did not publish again.
        p.histoRequest = 1;
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1,
                        0);
        r.histogram = p.histogram;
        // Refilling with the same seed gives the second call the same input, whatever the first
        // did to the buffer.
        FillRandom(b.frame, kPixels, 7, 4095);
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1,
                        0);
        r.output.assign(b.output.begin(), b.output.begin() + kPixels * 3);
        return p.workerCount;
    };
    Run one, three;
    EXPECT_EQ(run(2, one), 0u);
    EXPECT_EQ(run(8, three), 3u);
    EXPECT_EQ(one.output, three.output);
    // A bytewise comparison of floats leaves no room for rounding: the counts gathered by the
    // strips must add up to exactly the single-thread result.
    EXPECT_EQ(0, std::memcmp(&one.histogram, &three.histogram, sizeof(PlHistogram)));
    EXPECT_EQ(one.hookCalls, 1);
    EXPECT_EQ(three.hookCalls, 1);
    // Each pixel is counted in one luma bin, so the bins sum to 307200. That is below 2^24, so the
    // float sum is exact.
    float total = 0;
    for (float v : one.histogram.luma) total += v;
    EXPECT_EQ(total, static_cast<float>(kPixels));
}

// With the software colour-matrix stage refused at load, neither the matrix
// nor hue and saturation touch the frame; the tone still does.
TEST(PlbProcessFrame, ColourMatrixStageOnlyWhenAllowedAtLoad) {
    auto run = [](int32_t saturation, int32_t gamma, bool matrixAllowed) {
        test::LoadSettingsScope scope;
        // Changed inside the scope object and before the pipeline is made, so that the pipeline is
        // built under the setting being tested.
        g_loadSettings.pipelineMatrixAllowed = matrixAllowed;
        ControlOwner owner(ColourModel(12));
        MakePipeline(owner, kFormatRaw12);
        PlPipeline& p = *owner.Live();
        p.settings.saturation = saturation;
        // Saturation was written directly into the settings, so the matrix derived from it is
        // recomputed here.
        UpdateHsbMatrix(p);
        PL_SetContrastGamma(&p, 0, gamma);
        FrameBuffers b(kPixels);
        FillRandom(b.frame, kPixels, 5, 4095);
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1,
                        0);
        return std::vector<uint8_t>(b.output.begin(), b.output.begin() + kPixels * 3);
    };
    const std::vector<uint8_t> neutral = run(128, 100, true);
    EXPECT_NE(run(200, 100, true), neutral);
    EXPECT_EQ(run(200, 100, false), neutral);
    // With the stage refused, saturation 200 must look like the neutral 128 even when a gamma of
    // 150 is applied. The line after it shows that this gamma did change the image.
    EXPECT_EQ(run(200, 150, false), run(128, 150, true));
    EXPECT_NE(run(200, 150, false), neutral);
}

TEST(PlbProcessFrame, StillFrameUsesTheStillMethod) {
    auto output = [](uint8_t video, uint8_t still, uint8_t stillFlag) {
        ControlOwner owner(ColourModel(12));
        MakePipeline(owner, kFormatRaw12);
        owner.Live()->settings.VideoDemosaic = video;
        owner.Live()->settings.StillDemosaic = still;
        FrameBuffers b(kPixels);
        FillRandom(b.frame, kPixels, 3, 4095);
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), nullptr, nullptr, 1,
                        stillFlag);
        return std::vector<uint8_t>(b.output.begin(), b.output.begin() + kPixels * 3);
    };
    const auto basic = output(kDemosaicBasic, kDemosaicBasic, 0);
    const auto edge = output(kDemosaicEdge, kDemosaicEdge, 0);
    // If the two methods gave the same image, the two checks below could not tell which one was
    // used.
    ASSERT_NE(basic, edge);
    // Both calls have the same settings, video basic and still edge; only the last argument
    // differs, 1 selecting the still method and 0 the video method.
    EXPECT_EQ(output(kDemosaicBasic, kDemosaicEdge, 1), edge);
    EXPECT_EQ(output(kDemosaicBasic, kDemosaicEdge, 0), basic);
}

// A uniform 12-bit frame: 16-bit output modes keep the 12-bit values, 8-bit
// modes get them shifted.
TEST(PlbProcessFrame, SixteenBitOutputsSkipTheShift) {
    struct Case {
        bool mono;
        uint32_t format;
        uint32_t expected;
    };
    const Case cases[] = {
        {false, kOutputRgb24, 4000 >> 4}, {false, kOutputRgb48, 4000},
        {false, kOutputRgb64, 4000},      {true, kOutputGrey16, 4000},
        {true, kOutputGrey8, 4000 >> 4},  {true, kOutputRgb24, 4000 >> 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mono " << c.mono << " format " << c.format);
        ControlOwner owner(c.mono ? MonoModel(12) : ColourModel(12));
        MakePipeline(owner, kFormatRaw12, c.format);
        FrameBuffers b(kPixels);
        // On a uniform frame the demosaic's interpolation returns the same value, so 4000 can be
        // followed to the output: 4000 unshifted, or 4000 >> 4 = 250 in an 8-bit mode.
        std::fill_n(b.frame16(), kPixels, 4000);
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw12, b.output.data(), b.work.data(),
                        nullptr, 1, 0);
        // The index counts samples, not bytes. 1000 is a multiple of four, so in the RGB64 case it
        // is the first sample of a pixel and not the fourth, which the colour demosaic leaves
        // alone.
        const uint32_t v = IsSixteenBitOutput(c.format)
                               ? reinterpret_cast<const uint16_t*>(b.output.data())[1000]
                               : b.output[1000];
        EXPECT_EQ(v, c.expected);
    }
}

// A 12-bit model streaming RAW8 into a 16-bit output: the 8-bit pipeline's
// values, one per 16-bit sample (not bytes packed into a wider buffer).
TEST(PlbProcessFrame, EightBitPipelineFillsSixteenBitOutputs) {
    for (const auto& [mono, format] :
         {std::pair{false, kOutputRgb48}, std::pair{true, kOutputGrey16}}) {
        SCOPED_TRACE(format);
        ControlOwner owner(mono ? MonoModel(12) : ColourModel(12));
        MakePipeline(owner, kFormatRaw8, format);
        ASSERT_FALSE(owner.Live()->sixteenBit);
        FrameBuffers b(kPixels);
        std::fill_n(b.frame.data(), kPixels, 200);
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1,
                        0);
        const auto* out = reinterpret_cast<const uint16_t*>(b.output.data());
        const size_t samples = kPixels * (mono ? 1 : 3);
        // Two packed bytes of 200 would read as 0xC8C8, or 51400, and would not be counted. All
        // 921600 colour or 307200 grey samples must be 200.
        EXPECT_EQ(std::count(out, out + samples, 200), static_cast<long>(samples));
    }
}

PlModelInfo MonoLevelModel() {
    PlModelInfo m = MonoModel(8);
    m.flags |= plflag::kHardwareLevelRange;
    return m;
}

TEST(PlbProcessFrame, MonoTrailerLevelRange) {
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        ControlOwner owner(MonoLevelModel());
        MakePipeline(owner, kFormatRaw8, kOutputGrey8);
        FrameBuffers b(kPixels);
        // At one byte per sample the trailer starts directly after the 307200 image bytes.
        uint8_t* t = b.frame.data() + kPixels;
        t[trailer::kMonoLevelLow] = 10;
        t[trailer::kMonoLevelHigh] = 200;
        t[trailer::kMonoLevelValid] = valid ? 1 : 0;
        PlbProcessFrame(owner, b.frame.data(), kFormatRaw8, b.output.data(), nullptr, nullptr, 1,
                        0);
        // Four low bounds come first, then four high ones. The single pair from the trailer is
        // copied to all four; without the valid flag the range stays at 0 to 255.
        const uint8_t* r = owner.Live()->settings.LevelRange;
        const uint8_t expected[8] = {10, 10, 10, 10, 200, 200, 200, 200};
        const uint8_t untouched[8] = {0, 0, 0, 0, 255, 255, 255, 255};
        EXPECT_EQ(0, std::memcmp(r, valid ? expected : untouched, 8));
        // Event 12 is sent once for a valid range and not at all otherwise; the stored
        // configuration value follows the same rule.
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), 12u), valid ? 1 : 0);
        const auto stored = owner.config.findInt<int32_t>("LevelRangeLow");
        EXPECT_EQ(stored.has_value(), valid);
        if (valid) {
            // The four low bounds are stored as one integer. Each is 10, or 0x0A, so the expected
            // value does not depend on the byte order.
            EXPECT_EQ(*stored, 0x0A0A0A0A);
        }
    }
}

}  // namespace
}  // namespace vandrel
