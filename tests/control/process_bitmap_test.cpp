#include "control/process_bitmap.h"

#include <gtest/gtest.h>

#include "control/process_frame.h"
#include "control_fixture.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_tables.h"
#include "support/load_settings_scope.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::ControlOwner;
using test::FrameBuffers;
using test::MakePipeline;

constexpr size_t kPixels = 640 * 480;

void FillRgb(FrameBuffers& b, uint8_t r, uint8_t g, uint8_t bl) {
    for (size_t i = 0; i < kPixels; ++i) {
        b.frame[3 * i] = r;
        b.frame[3 * i + 1] = g;
        b.frame[3 * i + 2] = bl;
    }
}

// The software white-balance tables act on every frame but the one that
// measures a new balance.
TEST(ProcessBitmap, MeasuringFrameSkipsTheWhiteBalanceTables) {
    ControlOwner owner(ColourModel(8), "eeprom;wb=rgb");
    MakePipeline(owner, kFormatRgb888);
    PlPipeline& p = *owner.Live();
    p.wbGain[0] = 200;
    p.wbGain[1] = 100;
    p.wbGain[2] = 50;
    UpdateWbLut(p);
    ASSERT_EQ(p.wbLutOn, 1);
    FrameBuffers b(kPixels);
    FillRgb(b, 60, 60, 60);
    PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr, nullptr, 1, 0);
    const uint8_t balanced[3] = {b.output[3000], b.output[3001], b.output[3002]};
    EXPECT_FALSE(balanced[0] == 60 && balanced[1] == 60 && balanced[2] == 60);
    p.wbRequest = 1;
    PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(b.output[3000], 60);
    EXPECT_EQ(b.output[3001], 60);
    EXPECT_EQ(b.output[3002], 60);
    // A grey field measures as neutral: (128, 128, 128), reported minus 128.
    EXPECT_EQ(owner.gains, (std::vector<std::array<int32_t, 3>>{{0, 0, 0}}));
}

TEST(ProcessBitmap, WhiteBalanceTablesOnlyWhenTheStageIsAllowedAtLoad) {
    test::LoadSettingsScope scope;
    g_loadSettings.pipelineWbAllowed = false;
    ControlOwner owner(ColourModel(8), "eeprom;wb=rgb");
    MakePipeline(owner, kFormatRgb888);
    PlPipeline& p = *owner.Live();
    p.wbGain[0] = 200;
    p.wbGain[1] = 100;
    p.wbGain[2] = 50;
    UpdateWbLut(p);
    ASSERT_EQ(p.wbLutOn, 1);
    FrameBuffers b(kPixels);
    FillRgb(b, 60, 60, 60);
    PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(b.output[3000], 60);
    EXPECT_EQ(b.output[3001], 60);
    EXPECT_EQ(b.output[3002], 60);
}

TEST(ProcessBitmap, VignettingOnlyWithoutARegion) {
    auto run = [](bool region) {
        ControlOwner owner(ColourModel(8));
        MakePipeline(owner, kFormatRgb888);
        PlPipeline& p = *owner.Live();
        PL_SetVignet(&p, 0.8, 0.05);
        PL_SetVignetEnable(&p, true);
        FrameBuffers b(kPixels);
        FillRgb(b, 200, 200, 200);
        const int32_t roi[4] = {0, 0, 640, 480};
        PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr,
                        region ? roi : nullptr, 1, 0);
        return b.output[0];  // a corner
    };
    EXPECT_EQ(run(true), 200);
    EXPECT_NE(run(false), 200);
}

// Four-channel output of an RGB camera: every pixel converted and processed
// at four samples, nothing skewed.
TEST(ProcessBitmap, FourChannelOutput) {
    ControlOwner owner(ColourModel(8));
    MakePipeline(owner, kFormatRgb888, kOutputRgb32);
    ASSERT_EQ(owner.Live()->channels, 4);
    FrameBuffers b(kPixels);
    FillRgb(b, 10, 20, 30);
    PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr, nullptr, 1, 0);
    for (size_t i = 0; i < kPixels; i += 4999) {
        EXPECT_EQ(b.output[4 * i], 10) << i;
        EXPECT_EQ(b.output[4 * i + 1], 20) << i;
        EXPECT_EQ(b.output[4 * i + 2], 30) << i;
    }
}

TEST(ProcessBitmap, CameraBlackBalanceIsNotSubtractedAgain) {
    PlModelInfo m = ColourModel(8);
    m.flags |= plflag::kHardwareIsp;
    ControlOwner owner(m);
    owner.device.ispBlack = 1;
    MakePipeline(owner, kFormatRgb888);
    PlPipeline& p = *owner.Live();
    std::fill_n(p.settings.blackOffset, 3, uint16_t{5});
    FrameBuffers b(kPixels);
    FillRgb(b, 50, 50, 50);
    PlbProcessFrame(owner, b.frame.data(), kFormatRgb888, b.output.data(), nullptr, nullptr, 1, 0);
    EXPECT_EQ(b.output[300], 50);
}

}  // namespace
}  // namespace vandrel
