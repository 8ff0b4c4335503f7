/*
 * Sends uniform 640 x 480 RGB888 frames through PlbProcessFrame and checks which colour steps
 * change them. Each test builds a pipeline on a ControlOwner with MakePipeline, adjusts the
 * pipeline behind owner.Live(), runs one or two frames and looks at a few output bytes. Because
 * the input is uniform, a single pixel can stand for the image and row order does not matter; only
 * vignetting depends on the position.
 */
#include "control/process_bitmap.h"

#include <gtest/gtest.h>

#include <array>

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

// Packs three bytes per pixel with no row padding. A row of 640 pixels takes 1920 bytes, already a
// multiple of four, so rows follow each other directly.
void FillRgb(FrameBuffers& b, uint8_t r, uint8_t g, uint8_t bl) {
    for (size_t i = 0; i < kPixels; ++i) {
        b.frame[3 * i] = r;
        b.frame[3 * i + 1] = g;
        b.frame[3 * i + 2] = bl;
    }
}

// A grey RGB frame through a pipeline whose white-balance tables change it.
class WbTablesRig {
  public:
    WbTablesRig() : owner(ColourModel(8), "eeprom;wb=rgb"), buffers(kPixels) {
        MakePipeline(owner, kFormatRgb888);
        PlPipeline& p = *owner.Live();
        // The gains are written straight into the pipeline, so UpdateWbLut has to run afterwards
        // to bring the tables in line with them.
        p.wbGain[0] = 200;
        p.wbGain[1] = 100;
        p.wbGain[2] = 50;
        UpdateWbLut(p);
        FillRgb(buffers, 60, 60, 60);
    }
    // One pixel of the processed frame.
    std::array<uint8_t, 3> Process() {
        PlbProcessFrame(owner, buffers.frame.data(), kFormatRgb888, buffers.output.data(), nullptr,
                        nullptr, 1, 0);
        // Offset 3000 is a multiple of three, so these bytes are the three samples of pixel 1000,
        // not parts of two pixels.
        return {buffers.output[3000], buffers.output[3001], buffers.output[3002]};
    }
    ControlOwner owner;
    FrameBuffers buffers;
};

constexpr std::array<uint8_t, 3> kGrey = {60, 60, 60};

// The software white-balance tables act on every frame but the one that
// measures a new balance.
TEST(ProcessBitmap, MeasuringFrameSkipsTheWhiteBalanceTables) {
    WbTablesRig rig;
    ASSERT_EQ(rig.owner.Live()->wbLutOn, 1);
    // This frame shows that the tables do change grey; without it the equality after the request
    // would prove nothing.
    EXPECT_NE(rig.Process(), kGrey);
    rig.owner.Live()->wbRequest = 1;
    EXPECT_EQ(rig.Process(), kGrey);
    // A grey field measures as neutral: (128, 128, 128), reported minus 128.
    EXPECT_EQ(rig.owner.gains, (std::vector<std::array<int32_t, 3>>{{0, 0, 0}}));
}

TEST(ProcessBitmap, WhiteBalanceTablesOnlyWhenTheStageIsAllowedAtLoad) {
    test::LoadSettingsScope scope;
    // Set before the rig builds its pipeline. wbLutOn is still 1 below, so built tables alone are
    // not enough to change a frame.
    g_loadSettings.pipelineWbAllowed = false;
    WbTablesRig rig;
    ASSERT_EQ(rig.owner.Live()->wbLutOn, 1);
    EXPECT_EQ(rig.Process(), kGrey);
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
        // The region spans the full frame, so both runs have the same geometry and differ only in
        // whether a region is passed.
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
    // The step of 4999 pixels moves to another column each time. Had pixels been written three
    // bytes apart, 10, 20 and 30 would turn up in the wrong places. The fourth sample is not
    // checked.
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
    // Subtracting the offset of 5 a second time would give 45 here.
    EXPECT_EQ(b.output[300], 50);
}

}  // namespace
}  // namespace vandrel
