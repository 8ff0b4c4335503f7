/*
 * Checks that the pipeline setters bring their arguments into range, store them and refresh what
 * is derived from them. PlbNew builds a pipeline over a fake owner; a test then calls a setter and
 * reads the settings, the lookup tables, the colour matrix or the owner's count of camera calls.
 * The return value matters as well: S_FALSE reports that nothing changed and E_UNEXPECTED a null
 * pipeline. Some tests write a field directly to show that a table goes stale until a setter
 * rebuilds it.
 */
#include "pipeline/pl_setters.h"

#include <gtest/gtest.h>

#include "isp/tone/builtin_curve.h"
#include "pipeline/pl_new.h"
#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;

// Each test gets its own owner and a pipeline at the colour model's defaults, so changes do not
// carry over. The owner holds the pipeline and p just points to it, which is why PlbNew must run
// before Live is asked.
class Setters : public ::testing::Test {
  protected:
    Setters() : owner(ColourModel()) {
        PlbNew(owner, nullptr);
        p = owner.Live();
    }
    FakeOwner owner;
    PlPipeline* p = nullptr;
};

TEST_F(Setters, ExposureTimeIsClampedAndResetsTheAeCore) {
    // Both counters are given non-zero values first, so that the zeros below can come only from
    // the setter.
    p->frameCounter = 9;
    p->aeStatus = 3;
    EXPECT_EQ(PL_SetExpoTime(p, 9000000), S_OK);
    EXPECT_EQ(p->settings.expoTime, 2000000u);
    EXPECT_EQ(p->curExpoTime, 2000000u);
    EXPECT_EQ(p->frameCounter, 0u);
    EXPECT_EQ(p->aeStatus, 0);
    // The lower limit works the same way: 1 is raised to 100.
    PL_SetExpoTime(p, 1);
    EXPECT_EQ(p->settings.expoTime, 100u);
    EXPECT_EQ(PL_SetExpoTime(nullptr, 5), E_UNEXPECTED);
}

TEST_F(Setters, AutoExposureRange) {
    // The order is maximum time, minimum time, maximum gain, minimum gain, and a zero means that
    // the present value stays.
    PL_SetAutoExpoRange(p, 0, 0, 0, 0);  // all kept
    EXPECT_EQ(p->aeMaxTime, 350000u);
    EXPECT_EQ(p->aeMinTime, 100u);
    PL_SetAutoExpoRange(p, 9000000, 50, 9000, 10);
    EXPECT_EQ(p->aeMaxTime, 2000000u);
    EXPECT_EQ(p->aeMinTime, 100u);
    EXPECT_EQ(p->aeMaxGain, 5000);
    EXPECT_EQ(p->aeMinGain, 100);
    // These minimums are dropped rather than clamped, since 3000000 lies above the maximum of
    // 2000000 and 6000 above 5000; the earlier 100 and 100 remain.
    PL_SetAutoExpoRange(p, 0, 3000000, 0, 6000);  // minimum above the maximum: ignored
    EXPECT_EQ(p->aeMinTime, 100u);
    EXPECT_EQ(p->aeMinGain, 100);

    PlModelInfo fixedGain = ColourModel();
    // With equal limits the gain has a single possible value, so a request for 300 comes out as
    // 100.
    fixedGain.gainMax = fixedGain.gainMin;
    FakeOwner other(fixedGain);
    PlbNew(other, nullptr);
    PL_SetAutoExpoRange(other.Live(), 0, 0, 300, 200);
    EXPECT_EQ(other.Live()->aeMaxGain, 100);
}

TEST_F(Setters, LevelRangePairsMustBeOrdered) {
    // low[i] and high[i] form a pair. Pair 1 is equal and pair 3 is reversed, so those two fall
    // back to 0 and 255, while pairs 0 and 2 are kept.
    const uint8_t low[4] = {16, 100, 0, 5};
    const uint8_t high[4] = {235, 100, 255, 4};
    PL_SetLevelRange(p, low, high);
    // The stored array holds the four low values first and then the four high ones, not
    // alternating pairs.
    const uint8_t want[8] = {16, 0, 0, 0, 235, 255, 255, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p->settings.LevelRange[i], want[i]) << i;
}

TEST_F(Setters, ContrastAndGamma) {
    EXPECT_EQ(PL_SetContrastGamma(p, 0, 100), S_FALSE);  // unchanged
    // 400 is cut to 150 and 10 is raised to 20. The next call clamps 151 and 19 to the same two
    // values, and as the comparison is made after clamping it reports no change.
    EXPECT_EQ(PL_SetContrastGamma(p, 400, 10), S_OK);
    EXPECT_EQ(p->settings.contrast, 150);
    EXPECT_EQ(p->settings.gamma, 20);
    EXPECT_EQ(PL_SetContrastGamma(p, 151, 19), S_FALSE);  // the same after clamping
    EXPECT_EQ(PL_SetContrastGamma(nullptr, 0, 0), E_UNEXPECTED);
}

TEST_F(Setters, HueSaturationBrightness) {
    const int32_t hsb[3] = {-500, 300, 50};
    EXPECT_EQ(PL_SetHSB(p, hsb), S_OK);
    EXPECT_EQ(p->settings.hue, -180);
    EXPECT_EQ(p->settings.saturation, 255);
    EXPECT_EQ(p->settings.brightness, 50);

    FakeOwner mono(MonoModel());
    PlbNew(mono, nullptr);
    // A monochrome pipeline accepts the call but holds hue at 0 and saturation at 128, so no
    // colour shift can enter a grey image.
    EXPECT_EQ(PL_SetHSB(mono.Live(), hsb), S_OK);
    EXPECT_EQ(mono.Live()->settings.hue, 0);
    EXPECT_EQ(mono.Live()->settings.saturation, 128);
}

TEST_F(Setters, VignettingBuildsTablesForTheFrame) {
    // The amount 500 is cut to 100 and the midpoint 1 to 0.25. The values are kept while the
    // correction is off, and the tables are built when it is enabled.
    EXPECT_EQ(PL_SetVignet(p, 500, 1), S_OK);
    EXPECT_EQ(p->settings.vignetAmount, 100.0);
    EXPECT_EQ(p->settings.vignetMidPoint, 0.25);
    EXPECT_FALSE(p->vignet.Ready());  // off: no tables
    EXPECT_EQ(PL_SetVignetEnable(p, true), S_OK);
    EXPECT_TRUE(p->vignet.Fits(640, 480));
    EXPECT_EQ(PL_SetVignetEnable(p, false), S_OK);
    EXPECT_FALSE(p->vignet.Ready());
}

TEST_F(Setters, RotationFlags) {
    // An angle that is not supported counts as no rotation. It returns S_FALSE here because none
    // was set, but S_OK further down, where it removes the 180 degrees.
    EXPECT_EQ(PL_SetRotate(owner, 45), S_FALSE);  // none was set
    EXPECT_EQ(PL_SetRotate(owner, 90), S_OK);
    EXPECT_EQ(GetRotation(owner), 90);
    EXPECT_TRUE(IsRotated90(owner));
    EXPECT_EQ(PL_SetRotate(owner, 90), S_FALSE);
    EXPECT_EQ(PL_SetRotate(owner, 180), S_OK);
    EXPECT_EQ(p->settings.pipeFlags & kPlRotateBits, uint32_t{kPlRotate180});
    EXPECT_FALSE(IsRotated90(owner));
    EXPECT_EQ(PL_SetRotate(owner, 45), S_OK);  // clears the rotation
    EXPECT_EQ(GetRotation(owner), 0);
    EXPECT_EQ(p->settings.pipeFlags & 0x1000, 0x1000u);  // other bits kept
}

TEST_F(Setters, ProcessFlagsRebuildTheWhiteBalance) {
    EXPECT_EQ(PlbSetProcessFlags(owner, 0x04), S_OK);
    EXPECT_EQ(PlbGetProcessFlags(owner), 0x04);
    // Writing the gain directly leaves the table unchanged. The flag change in the next call
    // triggers the rebuild, after which sample 1000 maps to 1000 * 2 = 2000.
    p->wbGain[0] = 512;  // twice the green gain
    PlbSetProcessFlags(owner, 0);
    EXPECT_EQ(p->wbLutOn, 1);
    EXPECT_EQ(p->tables16->wbLut[0][1000], 2000);
}

// The setters rebuild what they change at once.
TEST_F(Setters, TablesFollowTheirSettings) {
    // The pointer is taken once and read again after the setter, so the test depends on the table
    // being rebuilt in place.
    const uint16_t* tone = p->tables16->toneLut.data();
    EXPECT_EQ(tone[1000], 1000);  // neutral: identity
    PL_SetContrastGamma(p, 0, 180);
    EXPECT_LT(tone[1000], 1000);
    EXPECT_EQ(tone[4095], 4095);

    const uint8_t low[4] = {0, 0, 0, 0}, high[4] = {128, 255, 255, 255};
    PL_SetLevelRange(p, low, high);
    // Channel 0 now spans 0 to 128: 2048 * 255 / 128 is 4080, and 2056 gives 4095.9, stored as
    // 4095. Channel 1 keeps its full range and stays an identity.
    EXPECT_EQ(p->tables16->levelPosition[0][2048], 4080);
    EXPECT_EQ(p->tables16->levelPosition[0][2056], 4095);
    EXPECT_EQ(p->tables16->levelPosition[1][2048], 2048);

    // Saturation 0 turns the first matrix row into luma weights scaled by 16384 and cut to
    // integers: 0.299 gives 4898, 0.587 gives 9617 and 0.114 gives 1867.
    const int32_t grey[3] = {0, 0, 0};
    PL_SetHSB(p, grey);
    EXPECT_EQ(p->matrix.q14[0], 4898);
    EXPECT_EQ(p->matrix.q14[1], 9617);
    EXPECT_EQ(p->matrix.q14[2], 1867);
}

TEST(SettersHardware, CameraLevelRangeAndImageProcessor) {
    PlModelInfo m = ColourModel();
    m.flags |= plflag::kHardwareLevelRange | plflag::kHardwareIsp;
    m.hardwareLutBits = 10;
    FakeOwner owner(m);
    PlbNew(owner, nullptr);
    PlPipeline* p = owner.Live();
    EXPECT_GE(owner.hwMatrix, 1);  // the matrix went to the camera at creation
    EXPECT_GE(owner.hwTone, 1);
    // Creation may send the tone table more than once, so the count is taken here and the setter
    // is held to exactly one further call.
    const int before = owner.hwTone;
    PL_SetContrastGamma(p, 30, 100);
    EXPECT_EQ(owner.hwTone, before + 1);
    EXPECT_EQ(owner.hwToneBits, 10);
    const uint8_t low[4] = {10, 10, 10, 10}, high[4] = {20, 20, 20, 20};
    PL_SetLevelRange(p, low, high);
    EXPECT_EQ(p->settings.LevelRange[0], 10);          // kept for the camera
    EXPECT_EQ(p->tables16->levelPosition[0][100], 0);  // tables not built
}

// The curve area follows the curve setting that comes with the settings, not
// the one the pipeline was created with.
TEST(SettersCurve, CurveTableFollowsTheLoadedSetting) {
    PlModelInfo m = ColourModel();
    m.curveSupported = 1;
    FakeOwner owner(m);
    // The setting has to be in the configuration before PlbNew, because the pipeline loads its
    // settings while it is being created.
    owner.config.putInt<uint32_t>("ToneMapping", 1);
    PlbNew(owner, nullptr);
    const PlPipeline& p = *owner.Live();
    ASSERT_EQ(p.curveTable.part16.size(), 4096u);
    // The built-in curve has 16-bit positions and values. A 12-bit entry i reads position i << 4
    // and drops four bits of the result; 100, for example, reads position 1600.
    for (uint32_t i : {0u, 100u, 2000u, 4095u})
        EXPECT_EQ(p.curveTable.part16[i], BuiltinCurve16()[i << 4] >> 4) << i;

    // The static array keeps 128 KB off the stack. Its falling curve makes entry 0 equal to 65535
    // >> 4, which is 4095.
    static uint16_t user[65536];
    for (uint32_t i = 0; i < 65536; ++i) user[i] = static_cast<uint16_t>(65535 - i);
    PL_SetCurveTable(owner.Live(), nullptr, user);
    EXPECT_EQ(p.curveTable.part16[0], 4095);
}

TEST_F(Setters, ByteOrderFillsTheChannelMap) {
    PL_SetByteOrder(p, false);
    // Four groups of four, one per Bayer order, give the output channel of each pixel in a 2 x 2
    // cell. Switching to BGR swaps 0 and 2 and leaves the greens at 1.
    const uint8_t rgb[16] = {1, 2, 0, 1, 0, 1, 1, 2, 2, 1, 1, 0, 1, 0, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p->BayerChannelMap[i], rgb[i]) << i;
    PL_SetByteOrder(p, true);
    EXPECT_EQ(p->ColorBGR, 1);
    const uint8_t bgr[16] = {1, 0, 2, 1, 2, 1, 1, 0, 0, 1, 1, 2, 1, 2, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p->BayerChannelMap[i], bgr[i]) << i;
}

}  // namespace
}  // namespace vandrel
