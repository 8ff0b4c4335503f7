// The automatic exposure in a closed loop with a scene whose brightness is
// k x time x gain (clipped at 255) and whose picture follows a new setting
// three frames late: for every policy, in continuous and once mode, under
// 60 Hz, 50 Hz and DC light, from a dark and from an over-exposed start. Each
// row bounds the frames until the brightness is within the threshold and the
// time and gain it settles at, rather than fixing a trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/ae_fixture.h"
#include "control/ae_step.h"
#include "control/anti_flicker.h"

namespace vandrel::test {
namespace {

constexpr int32_t kTarget = 120;
constexpr int32_t kThreshold = 5;
constexpr int kMaxFrames = 150;

enum Mode : uint32_t { kContinuous = 1, kOnce = 2 };

// A time of `steps` flicker steps of the light mode (10 ms steps in DC too).
uint32_t Steps(uint8_t light, double steps) {
    if (light == kLightMains60Hz) return static_cast<uint32_t>(steps * 25000 / 3);
    return static_cast<uint32_t>(steps * 10000);
}

// One scene for one policy: where the loop starts, where the scene puts the
// target (the time, in steps, and the gain that give brightness 120), and
// the bounds of where it must end. Times in steps; 0 steps stands for the
// rounded minimum time, -1 for the rounded maximum (350 ms). In DC any time
// within the threshold's share of the bound will do.
struct SceneCase {
    const char* name;
    uint8_t policy;
    double startSteps;
    uint16_t startGain;
    double targetSteps;
    uint16_t targetGain;
    int maxFrames;  // until the first frame within the threshold
    double timeLow, timeHigh;
    uint16_t gainLow, gainHigh;
};

constexpr double kMinTime = 0, kMaxTime = -1;

// clang-format off
const SceneCase kScenes[] = {
    // Time only: the gain stays where it was.
    {"time only, dark",          0, 1, 150, 4, 150, 30, 4, 4, 150, 150},
    {"time only, over-exposed",  0, 20, 150, 2, 150, 30, 2, 2, 150, 150},
    // Time first: the gain falls to its minimum before the time moves; the
    // gain rises only at the longest time or once the time is pinned between
    // two flicker steps.
    {"time first, time suffices", 1, 1, 150, 4, 100, 30, 4, 4, 100, 100},
    {"time first, needs gain",    1, 1, 150, kMaxTime, 300, 45, kMaxTime, kMaxTime, 288, 312},
    {"time first, over-exposed",  1, 20, 400, 2, 100, 45, 2, 2, 100, 100},
    // Under mains light no time step gives the target: the time stays at the
    // lower step and the gain makes up the rest (in DC the time alone).
    {"time first, between steps", 1, 1, 150, 4.5, 100, 45, 4, 4.5, 100, 118},
    // Gain only: the time stays.
    {"gain only, dark",          2, 5, 150, 5, 300, 30, 5, 5, 288, 312},
    {"gain only, over-exposed",  2, 5, 450, 5, 150, 30, 5, 5, 144, 156},
    // Gain first: the time falls to its minimum before the gain moves.
    {"gain first, gain suffices", 3, 5, 150, kMinTime, 300, 45, kMinTime, kMinTime, 288, 312},
    {"gain first, needs time",    3, 1, 150, 4, 500, 45, 4, 4, 500, 500},
    {"gain first, over-exposed",  3, 20, 400, kMinTime, 200, 45, kMinTime, kMinTime, 192, 208},
};
// clang-format on

struct LoopOutcome {
    int firstStable = -1;   // frame of the first event 13
    uint32_t lastCode = 0;  // the last event 13 or 14 of the run
    uint32_t time = 0;      // the sensor's, at the end
    uint16_t gain = 0;
    int32_t brightness = 0;
    uint32_t autoexpo = 0;
};

class Loop {
  public:
    Loop(uint8_t policy, uint8_t light, uint32_t mode) {
        rig_.Start();
        PlPipeline& p = rig_.P();
        p.settings.aePolicy = policy;
        p.settings.aeThreshold = kThreshold;
        p.settings.aeTarget = kTarget;
        EXPECT_GE(rig_.base->PL_SetLightFrquency(light), 0);
        light_ = light;
        mode_ = mode;
    }
    uint32_t TimeOf(double steps) const {
        const PlPipeline& p = rig_.P();
        if (steps == kMinTime) return AntiFlickerExpoTime(&p, p.aeMinTime);
        if (steps == kMaxTime) return AntiFlickerExpoTime(&p, p.aeMaxTime);
        return Steps(light_, steps);
    }
    LoopOutcome Run(const SceneCase& c, bool reportsExposure) {
        EXPECT_EQ(rig_.base->SetExpoTime(TimeOf(c.startSteps)), S_OK);
        EXPECT_EQ(rig_.base->SetExpoGain(c.startGain), S_OK);
        EXPECT_EQ(rig_.base->SetAutoExpoEnable(mode_), S_OK);
        const double k = kTarget / (TimeOf(c.targetSteps) * (c.targetGain / 100.0));
        Scene scene(rig_, k, kSceneInterval, reportsExposure);
        LoopOutcome r;
        for (int f = 0; f < kMaxFrames; ++f) {
            rig_.events.clear();
            r.brightness = scene.Frame();
            for (uint32_t e : rig_.events) {
                if (e != kAeStable && e != kAeGaveUp) continue;
                r.lastCode = e;
                if (e == kAeStable && r.firstStable < 0) r.firstStable = f;
            }
            if (rig_.P().settings.aeEnable == 0) break;
        }
        // The last frame's setting has reached the sensor.
        r.time = rig_.device.sensorTime;
        r.gain = rig_.device.sensorGain;
        r.autoexpo = rig_.P().settings.aeEnable;
        return r;
    }
    SceneRig& Rig() { return rig_; }

  private:
    SceneRig rig_;
    uint8_t light_ = 0;
    uint32_t mode_ = 0;
};

std::string Describe(const SceneCase& c, uint8_t light, uint32_t mode, bool reports,
                     const LoopOutcome& r) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s, light %u, %s, %s: first stable at frame %d, last code %u, ends at "
                  "time %u gain %u brightness %d",
                  c.name, light, mode == kOnce ? "once" : "continuous",
                  reports ? "frames report their exposure" : "frames counted", r.firstStable,
                  r.lastCode, r.time, r.gain, r.brightness);
    return text;
}

TEST(AeClosedLoop, EveryPolicyReachesTheTargetUnderEveryLight) {
    for (const SceneCase& c : kScenes)
        for (uint8_t light : {kLightMains60Hz, kLightMains50Hz, kLightDc})
            for (uint32_t mode : {kContinuous, kOnce})
                for (bool reports : {false, true}) {
                    Loop loop(c.policy, light, mode);
                    const LoopOutcome r = loop.Run(c, reports);
                    const std::string what = Describe(c, light, mode, reports, r);
                    const bool overExposed =
                        c.startSteps > c.targetSteps && c.policy != 2 && c.targetSteps != kMaxTime;
                    if (mode == kOnce && (overExposed || c.startGain > c.targetGain * 2)) {
                        // One-shot runs do not search down from a saturated
                        // frame: they drop to the minimum and give up.
                        EXPECT_EQ(r.lastCode, kAeGaveUp) << what;
                        EXPECT_EQ(r.autoexpo, 0u) << what;
                        continue;
                    }
                    ASSERT_GE(r.firstStable, 0) << what;
                    EXPECT_LE(r.firstStable, c.maxFrames) << what;
                    EXPECT_EQ(r.lastCode, kAeStable) << what;
                    EXPECT_LT(std::abs(r.brightness - kTarget), kThreshold) << what;
                    const double slack = light == kLightDc ? 0.05 : 0;
                    EXPECT_GE(r.time, loop.TimeOf(c.timeLow) * (1 - slack)) << what;
                    EXPECT_LE(r.time, loop.TimeOf(c.timeHigh) * (1 + slack)) << what;
                    EXPECT_GE(r.gain, c.gainLow) << what;
                    EXPECT_LE(r.gain, c.gainHigh) << what;
                    EXPECT_EQ(r.autoexpo, mode == kOnce ? 0u : kContinuous) << what;
                }
}

// Scenes the search cannot settle: it keeps to the setting nearest the
// target in continuous mode; a one-shot run gives up with event 14.
TEST(AeClosedLoop, UnreachableTargetsEndAtTheNearestSettingOrGiveUpOnce) {
    struct Case {
        const char* name;
        uint8_t policy;
        uint8_t light;
        double startSteps;
        uint16_t startGain;
        double targetSteps;  // where the target would be
        uint16_t targetGain;
        int32_t brightnessLow, brightnessHigh;  // where continuous mode keeps it
    };
    const Case cases[] = {
        // 60 Hz steps of 8333 µs around 37500 µs: 107 or 133, never 115..125.
        {"time only between two steps", 0, kLightMains60Hz, 1, 150, 4.5, 150, 106, 134},
        {"gain first between two steps", 3, kLightMains60Hz, 1, 150, 4.5, 500, 106, 134},
        // Gain only, with the target three times beyond the largest gain.
        {"gain only, too dark", 2, kLightDc, 5, 150, 5, 1500, 40, 40},
    };
    for (const Case& c : cases) {
        for (uint32_t mode : {kContinuous, kOnce}) {
            Loop loop(c.policy, c.light, mode);
            const SceneCase scene{
                c.name, c.policy, c.startSteps, c.startGain, c.targetSteps, c.targetGain, 0, 0, 0,
                0,      0};
            const LoopOutcome r = loop.Run(scene, false);
            const std::string what = Describe(scene, c.light, mode, false, r);
            EXPECT_EQ(r.firstStable, -1) << what;
            if (mode == kOnce) {
                EXPECT_EQ(r.lastCode, kAeGaveUp) << what;
                EXPECT_EQ(r.autoexpo, 0u) << what;
            } else {
                EXPECT_GE(r.brightness, c.brightnessLow) << what;
                EXPECT_LE(r.brightness, c.brightnessHigh) << what;
                EXPECT_EQ(r.autoexpo, kContinuous) << what;
            }
        }
    }
}

}  // namespace
}  // namespace vandrel::test
