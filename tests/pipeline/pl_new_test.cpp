/*
 * Builds pipelines with PlbNew from a FakeOwner and checks what they took over. Pixel format and
 * sensor depth choose the 8-bit or 16-bit variant, which Live() then returns. Its fields, tables
 * and buffers are filled from the owner, its device and the settings tree. These are read during
 * the call, so a test sets them first and calls PlbNew again after a change. Without a frame size
 * there is no pipeline, and the functions that use one must report that.
 */
#include "pipeline/pl_new.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/pl_setters.h"
#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;

TEST(PlbNew, VariantAndDepthForEveryFormat) {
    struct Case {
        uint8_t format;
        bool sixteen;  // on a 12-bit sensor
        uint8_t depth;
    };
    // The depth follows the pixel format and not the 12-bit sensor: format 4 gives 16 and format
    // 13 gives 11. Formats with a depth of 8 use the 8-bit pipeline even on this sensor.
    const Case cases[] = {
        {0, false, 8},  {1, true, 10},  {2, true, 12},  {3, true, 14},  {4, true, 16},
        {5, false, 8},  {6, false, 8},  {7, false, 8},  {8, false, 8},  {9, false, 8},
        {10, true, 12}, {11, false, 8}, {12, true, 12}, {13, true, 11}, {14, true, 16},
        {15, true, 16}, {16, true, 16}, {17, true, 16}, {18, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        FakeOwner owner(ColourModel(12));
        owner.pixelFormat = c.format;
        PlbNew(owner, nullptr);
        ASSERT_NE(owner.Live(), nullptr);
        EXPECT_EQ(owner.pipeline16 != nullptr, c.sixteen);
        EXPECT_EQ(owner.Live()->bitDepth, c.depth);
        EXPECT_EQ(owner.Live()->pixelFormat, c.format);
        // An 8-bit sensor always gets the 8-bit pipeline.
        FakeOwner eight(ColourModel(8));
        eight.pixelFormat = c.format;
        PlbNew(eight, nullptr);
        EXPECT_NE(eight.pipeline8, nullptr);
        EXPECT_EQ(eight.pipeline8->bitDepth, 8);
    }
}

TEST(PlbNew, ZeroFrameSizeGivesNoPipeline) {
    FakeOwner owner(ColourModel());
    owner.resIndex = 2;  // 0 x 0 in the model's table
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live(), nullptr);
    // With no pipeline the setters fail with E_UNEXPECTED, while the getter has no error to return
    // and answers 0.
    EXPECT_EQ(PlbSetProcessFlags(owner, 0), E_UNEXPECTED);
    EXPECT_EQ(PL_SetRotate(owner, 90), E_UNEXPECTED);
    EXPECT_EQ(PlbGetProcessFlags(owner), 0);
    owner.resIndex = 9;  // beyond the table
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live(), nullptr);
}

TEST(PlbNew, CreationValues) {
    FakeOwner owner(ColourModel());
    owner.outputFormat = 2;
    owner.colorBgr = 1;
    owner.upsideDown = 1;
    owner.bayerOrder = 3;
    owner.multiThread = 0;
    owner.device.deviceAe = 1;
    owner.defaultWbGain[0] = 300;
    owner.defaultWbGain[1] = 256;
    owner.defaultWbGain[2] = 400;
    PlbNew(owner, nullptr);
    PlPipeline& p = *owner.Live();
    EXPECT_EQ(p.settings.processFlags, 0xff);
    EXPECT_EQ(p.channels, 4);
    EXPECT_EQ(p.ColorBGR, 1);
    // The map holds four entries for each order code, so code 3 starts at index 3 x 4 = 12.
    EXPECT_EQ(p.BayerChannelMap[12], 1);  // code 3 with blue first: 1, 2, 0, 1
    EXPECT_EQ(p.BayerChannelMap[13], 2);
    EXPECT_EQ(p.upsideDown, 1);
    EXPECT_EQ(p.BayerOrder, 3);
    EXPECT_EQ(p.multiThread, 0);
    EXPECT_EQ(p.deviceAeFlag, 1);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    // The default exposure window is the middle fifth of the frame in both directions: 640 x 2/5 =
    // 256 to 640 x 3/5 = 384, and 480 x 2/5 = 192 to 480 x 3/5 = 288.
    EXPECT_EQ(p.aeRect[0], 256);
    EXPECT_EQ(p.aeRect[1], 192);
    EXPECT_EQ(p.aeRect[2], 384);
    EXPECT_EQ(p.aeRect[3], 288);
    EXPECT_EQ(p.initWbGain[0], 300);
    EXPECT_EQ(p.initWbGain[2], 400);
    EXPECT_EQ(p.stable, -1);
    EXPECT_EQ(p.usmRadius, 2);
    EXPECT_EQ(p.curGain, 150);
    EXPECT_EQ(p.curExpoTime, 10000u);
    EXPECT_EQ(p.expoMax, 2000000u);
    // The AE range is the owner's, within the camera's limits.
    EXPECT_EQ(p.aeMaxTime, 350000u);
    EXPECT_EQ(p.aeMinTime, 100u);
    EXPECT_EQ(p.aeMaxGain, 500);
    EXPECT_EQ(p.aeMinGain, 100);
    // 16-bit working frame of the 32-bit output: 4 samples a pixel.
    EXPECT_EQ(p.workBuf16Bytes, size_t{640} * 4 * 2 * 480);
    // Identity white balance, luma weights, yScale.
    for (uint32_t v : {0u, 1u, 4095u, 65535u}) {
        EXPECT_EQ(p.tables16->wbLut[1][v], v);
        EXPECT_EQ(p.tables16->lumaWeight[0][v], v * 0.299);
        EXPECT_EQ(p.tables16->lumaWeight[2][v], v * 0.114);
    }
    // The values fit (v - 16) x 255 / 219, cut towards zero: 0 gives -18.6, so -18, and 255 gives
    // 278.3, so 278. Entries may lie outside 0 to 255, so a user of the table has to clamp the
    // result.
    EXPECT_EQ(p.yScale[0], -18);
    EXPECT_EQ(p.yScale[16], 0);
    EXPECT_EQ(p.yScale[255], 278);

    // Without the model gains the initial gains are unity.
    owner.useModelWbGain = 0;
    // The owner still holds 300 as its first gain, so the 256 below shows that the switch makes
    // PlbNew ignore it.
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live()->initWbGain[0], 256);
}

TEST(PlbNew, WorkingFrameOnlyWhenTheOutputIsNarrower) {
    struct Case {
        uint32_t outputFormat;
        bool mono;
        bool allocated;
    };
    // Output format 4 needs the frame for a colour model but not for a monochrome one, so the
    // format alone does not decide.
    const Case cases[] = {{0, false, true}, {1, false, false}, {5, false, false},
                          {4, false, true}, {4, true, false},  {3, true, true}};
    for (const Case& c : cases) {
        FakeOwner owner(c.mono ? MonoModel() : ColourModel());
        owner.outputFormat = c.outputFormat;
        PlbNew(owner, nullptr);
        EXPECT_EQ(owner.Live()->workBuf16 != nullptr, c.allocated) << c.outputFormat;
    }
    FakeOwner eight(ColourModel());
    // Format 0 selects the 8-bit pipeline, which has no 16-bit samples to narrow.
    eight.pixelFormat = 0;
    PlbNew(eight, nullptr);
    EXPECT_EQ(eight.Live()->workBuf16, nullptr);
}

TEST(PlbNew, ColourMatrixFromTheOwnerWhenSwitchedOn) {
    FakeOwner owner(ColourModel());
    const double m[9] = {1.5, -0.25, -0.25, 0, 1, 0, 0, 0, 1};
    std::copy(m, m + 9, owner.defaultColorMatrix);
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live()->ColorMatrix[0], 1.5);
    EXPECT_EQ(owner.Live()->MatrixActive, 1);
    owner.colorMatrixOn = 0;
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live()->ColorMatrix[0], 1.0);
    EXPECT_EQ(owner.Live()->MatrixActive, 0);
    owner.colorMatrixOn = 1;
    // A zero in the first element is enough to reject the whole matrix, even with the switch on.
    owner.defaultColorMatrix[0] = 0;  // not a usable camera matrix
    PlbNew(owner, nullptr);
    EXPECT_EQ(owner.Live()->MatrixActive, 0);
}

TEST(PlbNew, SettingsComeFromTheTree) {
    FakeOwner owner(ColourModel());
    owner.config.putInt<int32_t>("Hue", 45);
    owner.config.putInt<int32_t>("Gamma", 7);
    owner.config.putInt<uint32_t>("ExposureTime", 4000);
    owner.config.putInt<uint32_t>("Rotate", 270);
    owner.config.putInt<int32_t>("Negative", 1);
    owner.config.putInt<uint32_t>("ToneMapping", 1);
    owner.config.putInt<uint32_t>("USM", 300);
    owner.config.putInt<int32_t>("AERectLeft", 0);
    owner.config.putInt<int32_t>("AERectRight", 10000000);
    PlbNew(owner, nullptr);
    const PlPipeline& p = *owner.Live();
    EXPECT_EQ(p.settings.hue, 45);
    // The stored 7 is below the permitted range and is raised to 20.
    EXPECT_EQ(p.settings.gamma, 20);
    EXPECT_EQ(p.settings.expoTime, 4000u);
    EXPECT_EQ(p.curExpoTime, 4000u);
    // pipeFlags packs two things: the low 20 bits, kept by the mask, hold the flags, and the bits
    // above them hold the sharpening strength, here 300.
    EXPECT_EQ(p.settings.pipeFlags & 0xFFFFF, 0x1000u | kPlRotate270 | kPlNegative | kPlCurve1);
    EXPECT_EQ(p.settings.pipeFlags >> 20, 300u);
    EXPECT_EQ(p.aeRect[0], 0);
    // The stored right edge lies far outside the frame and is limited to the last column, 640 - 1
    // = 639.
    EXPECT_EQ(p.aeRect[2], 639);
    EXPECT_EQ(GetRotation(owner), 270);
    EXPECT_TRUE(IsRotated90(owner));
}

TEST(PlbNew, HooksAreCopiedFromTheOwner) {
    FakeOwner owner(ColourModel());
    static uint8_t curve8[256];
    int context = 0;
    owner.userCurve8 = curve8;
    owner.histoQuery = 3;
    owner.histoContext = &context;
    owner.fullHistoContext = &context;
    owner.demosaicCallback = [](uint32_t, int32_t, int32_t, const void*, void*, uint8_t, void*) {
        return 0;
    };
    PlbNew(owner, nullptr);
    const PlPipeline& p = *owner.Live();
    // The pointer itself is compared: the pipeline refers to the owner's curve and makes no copy,
    // so the array has to outlive it.
    EXPECT_EQ(p.UserCurve8, curve8);
    EXPECT_EQ(p.histoQuery, 3u);
    EXPECT_EQ(p.histoContext, &context);
    EXPECT_EQ(p.fullHistoContext, &context);
    EXPECT_EQ(p.demosaicCallback, owner.demosaicCallback);
}

}  // namespace
}  // namespace vandrel
