// One automatic-exposure step at a time, on a camera whose frames the test
// makes: when a frame is evaluated, what the step sets, its events, and the
// frame hand-over around it (trigger gate, pipeline choice, region, the
// exposure procedure).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "control/ae_fixture.h"
#include "control/ae_step.h"
#include "control/anti_flicker.h"

namespace vandrel::test {
namespace {

// A started camera with the automatic exposure on and frames of a chosen
// brightness, taken either with the pipeline's current setting ("settled")
// or with none reported.
class Stepper {
  public:
    explicit Stepper(uint32_t interval = kSceneInterval, uint8_t policy = kAeTimeOnly,
                     uint32_t mode = 1, uint8_t light = kLightDc)
        : rig_(SceneModel(0, interval)) {
        rig_.Start();
        P().settings.aePolicy = policy;
        P().settings.aeThreshold = 5;
        P().settings.aeTarget = 120;
        rig_.base->PL_SetLightFrquency(light);
        rig_.base->SetAutoExpoEnable(mode);
        const PlResolution size = rig_.base->CurrentFrame();
        pixels_.assign(static_cast<size_t>(size.width) * size.height, 0);
        frame_.data = pixels_.data();
        frame_.pixelFormat = kFormatRaw8;
    }
    PlPipeline& P() { return rig_.P(); }
    SceneRig& Rig() { return rig_; }
    FrontBuffer& Buffer() { return frame_; }

    // One frame of uniform `brightness`; the events it raised.
    std::vector<uint32_t> Frame(uint8_t brightness, bool settled) {
        std::fill(pixels_.begin(), pixels_.end(), brightness);
        if (hotAt_ < pixels_.size()) pixels_[hotAt_] = hotValue_;
        frame_.info = {};
        if (settled) {
            frame_.info.expotime = P().settings.expoTime;
            frame_.info.expogain = P().settings.expoGain;
        }
        rig_.events.clear();
        PL_AutoExposure(*rig_.base, frame_);
        return rig_.events;
    }
    // A pixel of the next frames set apart (memory row, column).
    void HotPixel(int32_t x, int32_t row, uint8_t value) {
        hotAt_ = static_cast<size_t>(row) * static_cast<size_t>(rig_.base->CurrentFrame().width) +
                 static_cast<size_t>(x);
        hotValue_ = value;
    }
    uint32_t Time() { return P().settings.expoTime; }
    uint16_t Gain() { return P().settings.expoGain; }
    void Set(uint32_t time, uint16_t gain) {
        ASSERT_EQ(rig_.base->SetExpoTime(time), S_OK);
        ASSERT_EQ(rig_.base->SetExpoGain(gain), S_OK);
    }

  private:
    SceneRig rig_;
    std::vector<uint8_t> pixels_;
    FrontBuffer frame_;
    size_t hotAt_ = SIZE_MAX;
    uint8_t hotValue_ = 0;
};

size_t Count(const std::vector<uint32_t>& events, uint32_t code) {
    return static_cast<size_t>(std::count(events.begin(), events.end(), code));
}

TEST(AeStep, UnsettledFramesCountTowardsTheModelsInterval) {
    Stepper s(3);
    s.Set(10000, 150);
    s.Rig().base->SetAutoExpoEnable(1);  // the next frame is evaluated at once
    s.Frame(60, false);
    const uint32_t first = s.Time();
    EXPECT_EQ(first, 20000u) << "120 / 60 doubles the time";
    // The new setting is in flight: frames 1 and 2 are not evaluated, frame 3 is.
    s.Frame(60, false);
    s.Frame(60, false);
    EXPECT_EQ(s.Time(), first);
    s.Frame(60, false);
    EXPECT_NE(s.Time(), first);
}

TEST(AeStep, WithoutAnIntervalOnlySettledFramesAreEvaluatedButOverExposureJumps) {
    Stepper s(0);
    s.Set(10000, 150);
    for (int i = 0; i < 5; ++i) s.Frame(60, false);
    EXPECT_EQ(s.Time(), 10000u) << "no settled frame yet";
    s.Frame(60, true);
    EXPECT_EQ(s.Time(), 20000u);
    // Over-exposed, still in flight, with no reference point (a new gain
    // drops it): under over-exposure policy 0 the time jumps to its minimum
    // at once (the gain stays: time-only policy).
    ASSERT_EQ(s.Rig().base->SetExpoGain(150), S_OK);
    s.Frame(255, false);
    EXPECT_EQ(s.Time(), s.P().aeMinTime);
    EXPECT_EQ(s.Gain(), 150);
}

TEST(AeStep, EveryFrameInBandPostsEvent13) {
    Stepper s(3);
    s.Set(10000, 150);
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint32_t> e = s.Frame(121, true);
        EXPECT_EQ(Count(e, kAeStable), 1u) << i;
        EXPECT_EQ(s.P().stable, 1);
        EXPECT_EQ(PL_GetAeStable(*s.Rig().base), 1);
    }
    EXPECT_EQ(s.P().settings.aeEnable, 1u) << "continuous mode goes on";
    EXPECT_EQ(s.Time(), 10000u);
    // Frames in flight in band: every third.
    size_t posted = 0;
    for (int i = 0; i < 7; ++i) posted += Count(s.Frame(121, false), kAeStable);
    EXPECT_EQ(posted, 2u);
    EXPECT_EQ(s.P().stable, 0) << "a frame not evaluated is no step in band";
}

TEST(AeStep, OnceModeEndsInBandOrAtTheEndOfItsRange) {
    struct Case {
        const char* name;
        uint8_t policy;
        bool atTop;  // start at the largest (else the smallest) setting
        uint8_t brightness;
        uint32_t code;
    };
    const Case cases[] = {
        {"in band", kAeTimeOnly, true, 118, kAeStable},
        {"too dark at the longest time", kAeTimeOnly, true, 20, kAeGaveUp},
        {"too dark at the top of both", kAeTimeThenGain, true, 20, kAeGaveUp},
        {"too dark at the largest gain", kAeGainOnly, true, 20, kAeGaveUp},
        {"too bright at the shortest time", kAeTimeOnly, false, 200, kAeGaveUp},
        {"too bright at the bottom of both", kAeGainThenTime, false, 200, kAeGaveUp},
        // Over-exposed: the setting drops to the minimum, and the run ends.
        {"over-exposed", kAeTimeThenGain, true, 255, kAeGaveUp},
    };
    for (const Case& c : cases) {
        Stepper s(3, c.policy, 2);
        const PlPipeline& p = s.P();
        if (c.atTop)
            s.Set(p.aeMaxTime, p.aeMaxGain);
        else
            s.Set(std::max(p.aeMinTime, s.Rig().base->ExposureLimits().min), p.aeMinGain);
        s.Rig().base->SetAutoExpoEnable(2);
        const std::vector<uint32_t> e = s.Frame(c.brightness, true);
        EXPECT_EQ(Count(e, c.code), 1u) << c.name;
        EXPECT_EQ(p.settings.aeEnable, 0u) << c.name;
        EXPECT_EQ(p.stable, c.code == kAeStable ? 1 : 0) << c.name;
        // Off now: later frames change nothing and post nothing.
        const uint32_t time = s.Time();
        EXPECT_TRUE(s.Frame(10, true).empty()) << c.name;
        EXPECT_EQ(s.Time(), time) << c.name;
    }
}

TEST(AeStep, ABlackFrameCountsAsBrightnessOne) {
    Stepper s(3);
    s.Set(10000, 150);
    s.Frame(0, true);
    EXPECT_EQ(s.Time(), 100000u) << "the ratio 120 / 1 is limited to 10";
    EXPECT_EQ(s.P().aeRefBri[0], 1);
}

TEST(AeStep, OverExposurePolicies) {
    struct Case {
        uint32_t overPolicy;
        uint32_t time;  // after one over-exposed frame from 200000 µs
        int32_t status;
    };
    // Time only, DC, maximum 350000 µs. Policy 0 jumps to the minimum (100);
    // policy 1 steps by the ratio 120 / 255 with no finalize; policy 100 caps
    // the darkening step at 100/1000 of the largest time and drops the point.
    const Case cases[] = {
        {0, 100, 0},
        {1, static_cast<uint32_t>(120.0 / 255 * 200000), 1},
        {100, 35000, 0},
    };
    for (const Case& c : cases) {
        Stepper s(3);
        s.Set(200000, 150);
        s.P().overPolicy = c.overPolicy;
        s.Frame(255, true);
        EXPECT_EQ(s.Time(), c.time) << c.overPolicy;
        EXPECT_EQ(s.P().aeStatus, c.status) << c.overPolicy;
    }
}

TEST(AeStep, DampingKeepsPartOfThePreviousSetting) {
    Stepper s(3, kAeGainOnly);
    s.Set(10000, 200);
    s.P().settings.expoGainDamp = 750;
    s.Frame(60, true);  // proposal 400: 400 x 0.25 + 200 x 0.75
    EXPECT_EQ(s.Gain(), 250);
    Stepper t(3);
    t.Set(10000, 150);
    t.P().settings.expoTimeDamp = 500;
    t.Frame(60, true);  // proposal 20000
    EXPECT_EQ(t.Time(), 15000u);
}

TEST(AeStep, SettingsOutsideTheRangeAreRepairedFirst) {
    struct Case {
        const char* name;
        uint8_t policy;
        uint8_t light;
        uint32_t time;
        uint16_t gain;
        uint8_t brightness;
        uint32_t expectedTime;
        uint16_t expectedGain;
    };
    const Case cases[] = {
        {"not on a 50 Hz step", kAeTimeOnly, kLightMains50Hz, 25000, 150, 40, 30000, 150},
        // (in band, so that the step itself changes nothing either)
        {"within 9 µs of a 60 Hz step", kAeTimeOnly, kLightMains60Hz, 16675, 150, 120, 16675, 150},
        {"beyond the longest time", kAeTimeOnly, kLightDc, 1000000, 150, 40, 350000, 150},
        {"gain beyond the range", kAeGainOnly, kLightDc, 10000, 900, 40, 10000, 500},
        {"gain only keeps an odd time", kAeGainOnly, kLightMains50Hz, 25000, 900, 40, 25000, 500},
    };
    for (const Case& c : cases) {
        Stepper s(3, c.policy, 1, c.light);
        s.Set(c.time, c.gain);
        s.P().aeStatus = 1;
        s.Frame(c.brightness, true);
        EXPECT_EQ(s.Time(), c.expectedTime) << c.name;
        EXPECT_EQ(s.Gain(), c.expectedGain) << c.name;
        EXPECT_EQ(s.P().aeStatus, 0) << c.name;  // repaired, or stable
    }
}

TEST(AeStep, GainAndTimeTradeBeforeTheSearchStarts) {
    // Time first: the exposure moves into time at the lowest gain.
    Stepper first(3, kAeTimeThenGain);
    first.Set(20000, 300);
    first.Frame(60, true);
    EXPECT_EQ(first.Time(), 60000u);
    EXPECT_EQ(first.Gain(), 100);
    EXPECT_EQ(first.P().aeStatus, 0);
    // Gain first: into gain at the shortest time (100 µs), limited to 500.
    Stepper gain(3, kAeGainThenTime);
    gain.Set(400, 110);
    gain.Frame(60, true);
    EXPECT_EQ(gain.Time(), 100u);
    EXPECT_EQ(gain.Gain(), 440);
}

TEST(AeStep, PolicyOneNarrowsToOneFlickerStepThenSearchesInGain) {
    for (uint32_t mode : {1u, 2u}) {
        SceneRig rig;
        rig.Start();
        PlPipeline& p = rig.P();
        p.settings.aePolicy = kAeTimeThenGain;
        rig.base->PL_SetLightFrquency(kLightMains50Hz);
        rig.base->SetExpoTime(10000);
        rig.base->SetExpoGain(100);
        rig.base->SetAutoExpoEnable(mode);
        // The target lies between 40 ms (107) and 50 ms (133) at gain 1.
        Scene scene(rig, 120.0 / 45000, kSceneInterval, true);
        int highest = 0;
        for (int f = 0; f < 90 && p.settings.aeEnable; ++f) {
            scene.Frame();
            highest = std::max(highest, p.aeStatus);
        }
        if (mode == 1) {
            EXPECT_GE(highest, 3) << "the gain states were reached";
            EXPECT_EQ(rig.device.sensorTime, 40000u);
            EXPECT_GT(rig.device.sensorGain, 107);
            EXPECT_LT(std::abs(scene.Brightness() - 120), 5);
        } else {
            // Once mode does not go on in gain: it stops within the bracket.
            EXPECT_EQ(p.settings.aeEnable, 0u);
            EXPECT_GE(rig.device.sensorTime, 40000u);
            EXPECT_LE(rig.device.sensorTime, 50000u);
        }
    }
}

// The listed defect pixels are repaired before the frame is measured: with
// the brightest 1 % of the 120 pixels measured, one hot pixel would read as an
// over-exposed frame.
TEST(AeStep, DefectPixelsAreRepairedBeforeTheMeasure) {
    for (bool listed : {false, true}) {
        Stepper s(3);
        s.Set(10000, 150);
        s.P().settings.aePercent = 1;
        s.HotPixel(30, 24, 255);
        PlBase& b = *s.Rig().base;
        if (listed) {
            b.defects.read = true;
            b.defects.factory.resize(b.DefectListCount());
            b.defects.factory[b.DefectListIndex(b.resIndex)].decoded = {{30, 24, 0}};
        }
        s.Frame(60, true);
        EXPECT_EQ(s.Time(), listed ? 20000u : s.P().aeMinTime) << listed;
    }
}

TEST(AeStep, TriggerModeSkipsTheStepUnlessTheOptionAllowsIt) {
    Stepper s(3);
    s.Set(10000, 150);
    s.Rig().device.SetTriggerMode(1);
    s.Frame(60, true);
    EXPECT_EQ(s.Time(), 10000u);
    s.Rig().base->autoExpoTrigger = 1;
    s.Frame(60, true);
    EXPECT_EQ(s.Time(), 20000u);
}

TEST(AeStep, ANewSettingGoesToTheDeviceAndIsAnnounced) {
    Stepper s(3);
    s.Set(10000, 150);
    s.Rig().device.calls.clear();
    const int notified = s.Rig().notifications;
    s.Frame(60, true);
    EXPECT_EQ(s.Rig().device.calls, std::vector<std::string>{"ExpoTime(20000)"});
    EXPECT_EQ(s.Rig().notifications, notified + 1);
    EXPECT_EQ(s.P().curExpoTime, 20000u);
    EXPECT_EQ(s.P().frameCounter, 0u);
    // A frame in band changes nothing on the device.
    s.Rig().device.calls.clear();
    s.Frame(120, true);
    EXPECT_TRUE(s.Rig().device.calls.empty());
}

TEST(AeStep, AFrameOfAnotherDepthOrWithAutoExposureOffIsLeftAlone) {
    Stepper s(3);
    s.Set(10000, 150);
    s.Buffer().pixelFormat = kFormatRaw12;  // no 16-bit pipeline on this camera
    s.Frame(60, true);
    EXPECT_EQ(s.Time(), 10000u);
    s.Buffer().pixelFormat = kFormatRaw8;
    s.Rig().base->SetAutoExpoEnable(0);
    s.Frame(60, true);
    EXPECT_EQ(s.Time(), 10000u);
}

// With the image turned upside down the frame's region is mirrored before
// the rectangle is checked against it: rows [30, 48) become [0, 18), which
// hold the rectangle's rows [5, 15).
TEST(AeStep, TheRegionIsMirroredForAnUpsideDownImage) {
    for (bool upsideDown : {false, true}) {
        Stepper s(3);
        s.Set(10000, 150);
        s.Rig().base->upsideDown = upsideDown ? 1 : 0;
        const int32_t rect[4] = {25, 5, 37, 15};
        std::copy(rect, rect + 4, s.P().aeRect);
        FrontBuffer& f = s.Buffer();
        f.roiPresent = 1;
        f.roi = {0, 30, 64, 48};
        s.Frame(60, true);
        EXPECT_EQ(s.Time(), upsideDown ? 20000u : 10000u) << upsideDown;
    }
}

}  // namespace
}  // namespace vandrel::test
