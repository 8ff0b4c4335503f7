#include "pipeline/pl_switch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "isp/filter/vignetting.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline_fixture.h"
#include "settings/camera_settings.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;

TEST(PlbInit, NothingToDoKeepsThePipeline) {
    FakeOwner owner(ColourModel());
    EXPECT_FALSE(PlbInit(owner, 2, false));  // no pipeline yet
    PlbNew(owner, nullptr);
    PlPipeline* before = owner.Live();
    EXPECT_FALSE(PlbInit(owner, 2, false));
    EXPECT_EQ(owner.Live(), before);
    // A changed creation value (here the resolution) re-creates it.
    owner.resIndex = 1;
    EXPECT_TRUE(PlbInit(owner, 2, false));
    EXPECT_EQ(owner.Live()->width, 320);
}

TEST(PlbInit, SettingsTravelAndBlackBalanceFollowsTheDepth) {
    FakeOwner owner(ColourModel());
    owner.pixelFormat = 0;  // RAW8: the 8-bit pipeline
    PlbNew(owner, nullptr);
    PlPipeline& old = *owner.pipeline8;
    const uint16_t offsets[3] = {4, 4, 4};
    PL_SetBlackBalance(owner, offsets);
    const int32_t hsb[3] = {20, 90, -5};
    PL_SetHSB(&old, hsb);
    PL_SetRotate(owner, 270);
    old.aeMarker = 1;

    EXPECT_TRUE(PlbInit(owner, 2, false));  // to RAW12
    ASSERT_NE(owner.pipeline16, nullptr);
    EXPECT_EQ(owner.pipeline8, nullptr);
    const PlPipeline& p = *owner.pipeline16;
    EXPECT_EQ(owner.pixelFormat, 2);
    EXPECT_EQ(p.bitDepth, 12);
    for (uint16_t v : p.settings.blackOffset) EXPECT_EQ(v, 64);
    EXPECT_EQ(p.settings.hue, 20);
    EXPECT_EQ(p.settings.saturation, 90);
    EXPECT_EQ(GetRotation(owner), 270);
    EXPECT_EQ(p.aeMarker, 1);  // carried into the other variant
    // The old pipeline's settings and its black balance went to the tree.
    EXPECT_EQ(owner.config.findInt<int32_t>("Hue"), 20);
    EXPECT_EQ(owner.config.findInt<uint16_t>("BBR0"), 4);

    // And back: 64 becomes 4 again.
    EXPECT_TRUE(PlbInit(owner, 0, false));
    for (uint16_t v : owner.pipeline8->settings.blackOffset) EXPECT_EQ(v, 4);
    EXPECT_EQ(owner.config.findInt<uint16_t>("BBG2"), 64);
}

TEST(PlbInit, PresetLoadTakesTheStoredBlackBalance) {
    FakeOwner owner(ColourModel());
    PlbNew(owner, nullptr);
    const uint16_t offsets[3] = {30, 30, 30};
    PL_SetBlackBalance(owner, offsets);
    owner.config.putInt<uint16_t>("BBR0", 7);
    owner.config.putInt<uint16_t>("BBG0", 300);  // beyond 8 bits: 255
    EXPECT_TRUE(PlbInit(owner, 0, true));
    const uint16_t* b = owner.Live()->settings.blackOffset;
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[2], 0);
    // Nothing was saved under the old format.
    EXPECT_FALSE(owner.config.findInt<uint16_t>("BBR2").has_value());
}

TEST(PlbInit, SameVariantStartsWithTheMarkerOff) {
    FakeOwner owner(ColourModel());
    PlbNew(owner, nullptr);
    owner.Live()->aeMarker = 1;
    EXPECT_TRUE(PlbInit(owner, 1, false));  // RAW10: 16-bit again
    EXPECT_EQ(owner.Live()->aeMarker, 0);
}

// A re-created pipeline gets vignetting on through the carried settings: its
// tables must be rebuilt for its own frame size, equal to tables built afresh,
// and a later resolution change must rebuild them again.
TEST(PlbInit, RecreationWithVignettingOnRebuildsTheTablesForTheNewFrame) {
    FakeOwner owner(ColourModel());
    PlbNew(owner, nullptr);
    ASSERT_EQ(PL_SetVignet(owner.Live(), 0.6, 0.1), S_OK);
    ASSERT_EQ(PL_SetVignetEnable(owner.Live(), true), S_OK);
    ASSERT_TRUE(owner.Live()->vignet.Fits(640, 480));

    const auto expectFreshTables = [](const PlPipeline& p, int w, int h) {
        ASSERT_TRUE(p.vignet.Fits(w, h)) << w << "x" << h;
        VignetTables fresh;
        ASSERT_TRUE(fresh.Build({p.settings.vignetAmount, p.settings.vignetMidPoint}, w, h));
        ASSERT_EQ(p.vignet.factorCount(), fresh.factorCount());
        EXPECT_TRUE(
            std::equal(fresh.distance(), fresh.distance() + size_t(w) * h, p.vignet.distance()));
        EXPECT_TRUE(
            std::equal(fresh.factor(), fresh.factor() + fresh.factorCount(), p.vignet.factor()));
        // Every strip of the frame reads tables; a frame of another size none.
        EXPECT_NE(VignetStrip(p.vignet, w, h, 0, h).distance, nullptr);
        EXPECT_EQ(VignetStrip(p.vignet, w + 2, h, 0, h).distance, nullptr);
    };

    owner.resIndex = 1;  // 320 x 240
    ASSERT_TRUE(PlbInit(owner, 2, false));
    const PlPipeline& smaller = *owner.Live();
    EXPECT_TRUE(smaller.settings.vignetEnable);
    EXPECT_EQ(smaller.settings.vignetAmount, 0.6);
    expectFreshTables(smaller, 320, 240);

    owner.resIndex = 3;  // 64 x 48, and the 8-bit variant
    ASSERT_TRUE(PlbInit(owner, 0, false));
    expectFreshTables(*owner.Live(), 64, 48);

    owner.resIndex = 0;  // back to the larger frame: tables grow with it
    ASSERT_TRUE(PlbInit(owner, 0, false));
    expectFreshTables(*owner.Live(), 640, 480);
}

TEST(PlbSwitchPipeline, StoresTheFormatAndRestartsWhileStreaming) {
    PlModelInfo m = ColourModel();
    m.flags |= plflag::kPreciseFrameRate;
    FakeOwner owner(m);
    owner.cpus = 8;
    owner.precise = 77;
    PlbNew(owner, nullptr);
    PlbSwitchPipeline(owner, 0, false, false);  // not streaming: stored only
    EXPECT_EQ(owner.pixelFormat, 0);
    EXPECT_NE(owner.pipeline16, nullptr);
    EXPECT_EQ(owner.step2Calls, 0);
    EXPECT_EQ(owner.config.findInt<uint8_t>("PixelFormat"), 0);

    owner.pixelFormat = 2;
    PlbSwitchPipeline(owner, 0, false, true);
    EXPECT_NE(owner.pipeline8, nullptr);
    EXPECT_EQ(owner.step2Calls, 1);
    EXPECT_EQ(owner.Live()->workerCount, 3u);  // started again
    EXPECT_EQ(owner.config.findInt<uint32_t>("PreciseA0"), 77u);

    PlbSwitchPipeline(owner, 0, false, true);  // nothing to re-create
    EXPECT_EQ(owner.step2Calls, 1);
}

TEST(PlSetBlackBalance, ResultsAndMonochromeKeys) {
    FakeOwner none(ColourModel());
    const uint16_t offsets[3] = {1, 2, 3};
    EXPECT_EQ(PL_SetBlackBalance(none, offsets), E_UNEXPECTED);
    EXPECT_EQ(PL_SetBlackBalance(none, nullptr), E_POINTER);

    FakeOwner mono(MonoModel());
    PlbNew(mono, nullptr);
    EXPECT_EQ(PL_SetBlackBalance(mono, offsets), S_OK);
    SaveBlackBalance(mono, 2);
    EXPECT_EQ(mono.config.findInt<uint16_t>("BBG2"), 2);
    EXPECT_FALSE(mono.config.findInt<uint16_t>("BBR2").has_value());
}

}  // namespace
}  // namespace vandrel
