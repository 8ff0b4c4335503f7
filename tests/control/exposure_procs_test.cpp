// The exposure time and gain on their way to the device: writes only on a
// change (forced ones always), kept as sent only once the device took them,
// rounded to the flicker step, and the setters' answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "control/ae_fixture.h"
#include "control/anti_flicker.h"
#include "settings/settings_keys.h"

namespace vandrel::test {
namespace {

using Calls = std::vector<std::string>;

// A started camera, its start-up writes cleared.
struct Started : SceneRig {
    // The flags select the model's features. Clearing the calls and the count after Start() lets
    // the tests compare the complete call list with what their own action caused.
    explicit Started(uint64_t flags = 0) : SceneRig(SceneModel(flags)) {
        Start();
        device.calls.clear();
        notifications = 0;
    }
};

TEST(ExposureProcs, WritesOnlyOnChangeAndAlwaysWhenForced) {
    struct Case {
        const char* name;
        std::function<void(PlBase&)> act;
        Calls calls;
        int notified;
    };
    // The cases lean on the rig's start values, time 10000 and gain 150: setting these again must
    // cause no write and no announcement, while the forced procedures send the same values
    // regardless. Forcing both announces twice, once per value.
    const Case cases[] = {
        {"same time", [](PlBase& b) { b.SetExpoTime(10000); }, {}, 0},
        {"new time", [](PlBase& b) { b.SetExpoTime(20000); }, {"ExpoTime(20000)"}, 1},
        {"new time twice",
         [](PlBase& b) {
             b.SetExpoTime(20000);
             b.SetExpoTime(20000);
         },
         {"ExpoTime(20000)"},
         1},
        {"same gain", [](PlBase& b) { b.SetExpoGain(150); }, {}, 0},
        {"new gain", [](PlBase& b) { b.SetExpoGain(300); }, {"ExpoGain(300)"}, 1},
        {"forced time", [](PlBase& b) { b.CallExpoProcTime(); }, {"ExpoTime(10000)"}, 1},
        {"forced gain", [](PlBase& b) { b.CallExpoProcGain(); }, {"ExpoGain(150)"}, 1},
        {"forced both, time first",
         [](PlBase& b) { b.CallExpoProcBoth(); },
         {"ExpoTime(10000)", "ExpoGain(150)"},
         2},
        {"the automatic exposure's procedure, gain changed",
         [](PlBase& b) { b.ExpoProcBoth(200); },
         {"ExpoGain(200)"},
         1},
        {"the automatic exposure's procedure, nothing changed",
         [](PlBase& b) { b.ExpoProcBoth(150); },
         {},
         0},
    };
    for (const Case& c : cases) {
        // A fresh camera per case, since a value applied by one case would make the next one's
        // write look unchanged.
        Started rig;
        c.act(*rig.base);
        EXPECT_EQ(rig.device.calls, c.calls) << c.name;
        EXPECT_EQ(rig.notifications, c.notified) << c.name;
    }
}

TEST(ExposureProcs, AFailedWriteIsRetriedByTheNextCall) {
    Started rig;
    // Makes the next device write fail with this code; the write after it succeeds again.
    rig.device.failNext = E_FAIL;
    // The error reaches the caller and nothing is announced. Were 20000 recorded as applied here,
    // the repeated call below would find no change and the sensor would stay at 10000.
    EXPECT_EQ(rig.base->SetExpoTime(20000), E_FAIL);
    EXPECT_EQ(rig.notifications, 0);
    EXPECT_EQ(rig.base->appliedTime, 10000u) << "the sensor still has the old time";
    // The same value again reaches the device this time.
    EXPECT_EQ(rig.base->SetExpoTime(20000), S_OK);
    EXPECT_EQ(rig.device.sensorTime, 20000u);
    EXPECT_EQ(rig.base->appliedTime, 20000u);

    rig.device.failNext = 0x8007001F;
    // The device's own code comes back unaltered, not turned into a general failure.
    EXPECT_EQ(rig.base->SetExpoGain(300), static_cast<HRESULT>(0x8007001F));
    EXPECT_EQ(rig.base->appliedGain, 150);
    // The applied gain is still 150, so the automatic exposure's procedure sees 300 as a change
    // and makes up for the setter's failed write.
    rig.base->ExpoProcBoth(300);
    EXPECT_EQ(rig.device.sensorGain, 300);
    // The automatic exposure's procedure keeps neither value after a failure.
    rig.device.failNext = E_FAIL;
    // ExpoProcBoth takes only the gain as an argument and reads the time from the pipeline's
    // settings, so the new time is put there directly. The gain is already 300: the failing write
    // is the time's, 20000 stays applied, and the second call sends 40000.
    rig.base->Live()->settings.expoTime = 40000;
    rig.base->ExpoProcBoth(300);
    EXPECT_EQ(rig.base->appliedTime, 20000u);
    rig.base->ExpoProcBoth(300);
    EXPECT_EQ(rig.device.sensorTime, 40000u);
}

// The host's exposure callback may hand work to another thread and wait for
// it, and that thread may set the exposure: the announcement comes after the
// procedure's lock is released, for the grab thread's procedure as for the
// host's (a callback under the lock would wait for ever).
TEST(ExposureProcs, TheAnnouncementMaySetTheExposureFromAnotherThread) {
    // One procedure of each sort: a setter, the automatic exposure's procedure and a forced one.
    const std::function<void(PlBase&)> procedures[] = {
        [](PlBase& b) { b.SetExpoTime(20000); },
        [](PlBase& b) { b.ExpoProcBoth(200); },
        [](PlBase& b) { b.CallExpoProcTime(); },
    };
    for (const auto& procedure : procedures) {
        Started rig;
        std::thread helper;
        // Atomic because the callback runs on both threads: the helper's SetExpoGain announces as
        // well. The exchange lets just the first announcement start a helper.
        std::atomic<bool> handedOff{false};
        bool helperFinished = false;
        rig.base->onExposure = [&](uint16_t) {
            if (handedOff.exchange(true)) return;  // the helper's own announcement
            std::packaged_task<void()> task([&] { rig.base->SetExpoGain(300); });
            std::future<void> done = task.get_future();
            helper = std::thread(std::move(task));
            // The wait has a limit so that a callback made under the lock fails the test instead
            // of hanging it: after ten seconds the callback returns, the lock is released, the
            // helper finishes and can be joined, but `helperFinished` is false.
            helperFinished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        };
        procedure(*rig.base);
        // If no announcement came, no thread was started and join() would throw.
        ASSERT_TRUE(helper.joinable());
        helper.join();
        EXPECT_TRUE(helperFinished);
        // The helper's gain is the last one set, also after the procedure that sent 200.
        EXPECT_EQ(rig.device.sensorGain, 300);
    }
}

TEST(ExposureProcs, NotStreamingKeepsAndAnnouncesButWritesNothing) {
    SceneRig rig;
    rig.Start();
    // The pipeline still exists after the stop, so the setters answer S_OK here, not E_UNEXPECTED
    // as they do without one.
    rig.base->StopPipeline();
    rig.device.calls.clear();
    rig.notifications = 0;
    EXPECT_EQ(rig.base->SetExpoTime(30000), S_OK);
    EXPECT_EQ(rig.base->SetExpoGain(250), S_OK);
    EXPECT_TRUE(rig.device.calls.empty());
    // One announcement for the time and one for the gain, although no write took place.
    EXPECT_EQ(rig.notifications, 2);
    // The next start sends both with the forced procedures.
    rig.Start();
    // The values set while stopped were kept, and the start brought them to the sensor.
    EXPECT_EQ(rig.device.sensorTime, 30000u);
    EXPECT_EQ(rig.device.sensorGain, 250);
}

// A model that needs a precise frame rate before it takes an exposure time:
// the write answers 1 and nothing reaches the sensor, nor is it announced as
// sent; the precise value brings it.
TEST(ExposureProcs, NoTimeBeforeAPreciseFrameRate) {
    Started rig(MF_PRECISE_FRAMERATE);
    // Cleared by hand after the start, to put the camera in the state where no precise frame rate
    // is known yet.
    rig.base->precise = 0;
    rig.device.calls.clear();
    rig.notifications = 0;
    // The lower call tells the caller that the write was put off, while the setter turns this into
    // S_OK, because the request itself was accepted.
    EXPECT_EQ(rig.base->PlbSetExpoTime(20000), S_FALSE);
    EXPECT_EQ(rig.base->SetExpoTime(20000), S_OK);
    EXPECT_TRUE(rig.device.calls.empty());
    EXPECT_EQ(rig.notifications, 0);
    // The time must not count as applied, or the later write could be skipped as unchanged.
    EXPECT_NE(rig.base->appliedTime, 20000u);
    // Without a device range the largest precise value is 2, and 40 would be lowered to it.
    rig.device.preciseMax = 50;
    rig.base->SetPrecise(40);
    EXPECT_EQ(rig.base->precise, 40u);
    // Setting the precise value sends the waiting time without another call from the host.
    EXPECT_EQ(rig.device.calls, Calls{"ExpoTime(20000)"});
    EXPECT_EQ(rig.notifications, 1);
}

TEST(ExposureProcs, LightFrequencyRoundsAndResendsAtOnce) {
    Started rig;
    // 14999 is 1.4999 steps of 10000, the flicker step at 50 Hz, and so goes to one step.
    ASSERT_EQ(rig.base->SetExpoTime(14999), S_OK);
    rig.device.calls.clear();
    EXPECT_EQ(rig.base->PL_SetLightFrquency(kLightMains50Hz), S_OK);
    EXPECT_EQ(rig.device.calls, Calls{"ExpoTime(10000)"});
    uint32_t real = 0;
    EXPECT_EQ(rig.base->GetRealExpoTime(&real), S_OK);
    EXPECT_EQ(real, 10000u);
    EXPECT_EQ(rig.base->Live()->settings.expoTime, 14999u) << "the pipeline keeps the request";
    // The same frequency again changes nothing and answers S_FALSE; an unknown one is refused.
    EXPECT_EQ(rig.base->PL_SetLightFrquency(kLightMains50Hz), S_FALSE);
    EXPECT_EQ(rig.base->PL_SetLightFrquency(3), E_INVALIDARG);
    EXPECT_EQ(rig.base->SetLightFrequency(kLightMains60Hz), S_OK);
    // The new step is applied to the request, not to the time last sent. 14999 is about 1.8 steps
    // of 8333.3, which gives two steps, 16666; starting from the rounded 10000 would give 1.2
    // steps and 8333.
    EXPECT_EQ(rig.device.calls.back(), "ExpoTime(16666)");
    // About 0.6 of a step, which goes up to one whole step.
    ASSERT_EQ(rig.base->SetExpoTime(4999), S_OK);
    EXPECT_EQ(rig.device.calls.back(), "ExpoTime(8333)");
}

TEST(ExposureProcs, SequencerEntryZeroFollowsTheSensor) {
    Started rig;
    rig.device.sequencer = true;
    rig.base->SetExpoTime(20000);
    rig.base->SetExpoGain(300);
    // Each value goes to the sensor first and then to sequencer entry 0, so the two stay equal.
    EXPECT_EQ(rig.device.calls,
              (Calls{"ExpoTime(20000)", "SeqTime(0,20000)", "ExpoGain(300)", "SeqGain(0,300)"}));
    // The precise value re-sends the stored sequencer times, entry k from k - 1.
    rig.device.calls.clear();
    // Entry 0 belongs to the current exposure, so the stored times are shifted by one: index 0
    // holds entry 1's time and index 1 holds entry 2's.
    rig.base->sequencerTimes = {1000, 2000};
    rig.base->SetPrecise(5);
    EXPECT_EQ(rig.device.calls,
              (Calls{"ExpoTime(20000)", "SeqTime(0,20000)", "SeqTime(1,1000)", "SeqTime(2,2000)"}));
}

TEST(ExposureProcs, ADeviceTakingBothInOneCommand) {
    Started rig;
    rig.device.both = true;
    // The time is changed in the settings and the gain by the argument, so both are new and travel
    // in a single command instead of an ExpoTime and an ExpoGain.
    rig.base->Live()->settings.expoTime = 30000;
    rig.base->ExpoProcBoth(200);
    EXPECT_EQ(rig.device.calls, Calls{"ExpoBoth(30000,200)"});
    rig.base->ExpoProcBoth(200);
    EXPECT_EQ(rig.device.calls.size(), 1u) << "unchanged: not sent again";
}

TEST(ExposureProcs, PreciseFrameRateWithinTheDevicesLimits) {
    struct Case {
        uint32_t deviceMin, deviceMax, value, expected;
    };
    // The value is limited by the device's minimum and maximum before it is kept.
    const Case cases[] = {
        {0, 0, 7, 2},     // no device range: 1 .. 2
        {5, 50, 3, 5},    // raised to the minimum
        {5, 50, 70, 50},  // lowered to the maximum
        {5, 4, 70, 6},    // a maximum not above the minimum: minimum + 1
        {5, 50, 20, 20},
    };
    for (const Case& c : cases) {
        Started rig;
        rig.device.preciseMin = c.deviceMin;
        rig.device.preciseMax = c.deviceMax;
        rig.base->SetPrecise(c.value);
        EXPECT_EQ(rig.base->precise, c.expected) << c.deviceMin << " " << c.deviceMax;
    }
    Started rig;
    // A value other than the start value, to show that 0 leaves it alone and does not reset it.
    rig.base->precise = 9;
    rig.base->SetPrecise(0);
    EXPECT_EQ(rig.base->precise, 9u) << "0 does nothing";
    // A network camera applies the value itself.
    Started net(uint64_t{1} << 45);
    net.device.preciseMax = 50;
    net.base->SetPrecise(30);
    // The whole call list is compared: the value itself goes to the device, and no exposure time
    // is sent along with it.
    EXPECT_EQ(net.device.calls, Calls{"Precise(30)"});
}

TEST(ExposureProcs, SettersAnswerTheirCodes) {
    struct Case {
        const char* name;
        std::function<HRESULT(PlBase&)> call;
        HRESULT expected;
    };
    // Refused values lie one step outside the accepted range, such as 221 where 220 is still
    // taken. Setting the target to 120 answers S_FALSE because the camera starts with it.
    const Case cases[] = {
        {"time below the range", [](PlBase& b) { return b.SetExpoTime(99); }, E_INVALIDARG},
        {"time above the range", [](PlBase& b) { return b.SetExpoTime(2000001); }, E_INVALIDARG},
        {"time at the edges", [](PlBase& b) { return b.SetExpoTime(2000000); }, S_OK},
        {"gain below the camera's", [](PlBase& b) { return b.SetExpoGain(99); }, E_INVALIDARG},
        {"gain above the camera's", [](PlBase& b) { return b.SetExpoGain(5001); }, E_INVALIDARG},
        {"target 15", [](PlBase& b) { return b.SetAutoExpoTarget(15); }, E_INVALIDARG},
        {"target 221", [](PlBase& b) { return b.SetAutoExpoTarget(221); }, E_INVALIDARG},
        {"target unchanged", [](PlBase& b) { return b.SetAutoExpoTarget(120); }, S_FALSE},
        {"target 220", [](PlBase& b) { return b.SetAutoExpoTarget(220); }, S_OK},
        {"automatic exposure once", [](PlBase& b) { return b.SetAutoExpoEnable(2); }, S_OK},
    };
    for (const Case& c : cases) {
        Started rig;
        EXPECT_EQ(c.call(*rig.base), c.expected) << c.name;
    }
    // Without a pipeline.
    SceneRig bare;
    EXPECT_EQ(bare.base->SetExpoTime(1000), E_UNEXPECTED);
    EXPECT_EQ(bare.base->SetExpoGain(200), E_UNEXPECTED);
    EXPECT_EQ(bare.base->SetAutoExpoEnable(1), E_UNEXPECTED);
    EXPECT_EQ(bare.base->PL_SetLightFrquency(1), E_UNEXPECTED);
    EXPECT_EQ(bare.base->CallExpoProcGain(), E_UNEXPECTED);
    // A marker value: a failing call has to leave the caller's variable alone.
    uint32_t real = 77;
    EXPECT_EQ(bare.base->GetRealExpoTime(&real), E_UNEXPECTED);
    EXPECT_EQ(real, 77u);
}

TEST(ExposureProcs, SettersRestartTheSearch) {
    Started rig(0);
    PlPipeline& p = rig.P();
    // Values a restart would change, so that each reset below can be seen.
    p.aeStatus = 2;
    p.frameCounter = 7;
    rig.base->SetExpoGain(200);
    EXPECT_EQ(p.aeStatus, 0);
    // A gain set by hand starts a full interval, while switching the automatic exposure on puts
    // the counter one short of it, so the next frame completes the interval.
    EXPECT_EQ(p.frameCounter, 0u);
    EXPECT_EQ(p.curGain, 200);
    p.aeStatus = 2;
    rig.base->SetAutoExpoEnable(1);
    EXPECT_EQ(p.aeStatus, 0);
    EXPECT_EQ(p.frameCounter, kSceneInterval - 1) << "the next frame is evaluated at once";
    p.aeStatus = 2;
    rig.base->SetAutoExpoEnable(0);
    EXPECT_EQ(p.settings.aeEnable, 0u);
    EXPECT_EQ(p.aeStatus, 2) << "switching off leaves the search";
    // A new target restarts the search although the automatic exposure was switched off just
    // above.
    rig.base->SetAutoExpoTarget(100);
    EXPECT_EQ(p.aeStatus, 0);
    EXPECT_EQ(p.frameCounter, kSceneInterval - 1);
    // In trigger mode the time is kept as the trigger-mode time.
    rig.device.SetTriggerMode(1);
    // The setter files the time under the mode active at the call, so each mode keeps its own:
    // 5000 for trigger mode, 6000 for video.
    rig.base->SetExpoTime(5000);
    EXPECT_EQ(rig.base->triggerExpoTime, 5000u);
    rig.device.SetTriggerMode(0);
    rig.base->SetExpoTime(6000);
    EXPECT_EQ(rig.base->videoExpoTime, 6000u);
}

TEST(ExposureProcs, MaximumAutoExposureTimeAndGain) {
    struct Case {
        const char* name;
        uint32_t time;
        uint16_t gain;
        bool gainRange;
        HRESULT expected;
        uint32_t storedTime;
        uint16_t storedGain;
    };
    // Zero stands for the default, 350000 and 500. In the refused cases one bad value is enough to
    // leave both stored values as they were.
    const Case cases[] = {
        {"defaults", 0, 0, true, S_OK, 350000, 500},
        {"time too long", 5000001, 0, true, E_INVALIDARG, 350000, 500},
        {"gain too large", 100000, 5001, true, E_INVALIDARG, 350000, 500},
        {"below the minimum time", 50, 300, true, E_INVALIDARG, 350000, 500},
        {"below the minimum gain", 100000, 90, true, E_INVALIDARG, 350000, 500},
        {"within", 5000000, 5000, true, S_OK, 5000000, 5000},
        // Without a gain range only the time is checked and stored.
        {"no gain range", 200000, 6000, false, S_OK, 200000, 500},
        {"no gain range, too short", 50, 0, false, E_INVALIDARG, 350000, 500},
    };
    for (const Case& c : cases) {
        PlBaseModel m = SceneModel();
        // Equal limits are what makes a model without a gain range. The gain of 6000 is then
        // ignored and not refused.
        if (!c.gainRange) m.gainMax = m.gainDefault = m.gainMin;
        SceneRig rig(m);
        rig.Start();
        // Set after the start, so that the limits do not depend on what the start put there.
        rig.base->aeMinTime = 100;
        rig.base->aeMinGain = 100;
        rig.base->aeMaxTime = 350000;
        rig.base->aeMaxGain = 500;
        EXPECT_EQ(rig.base->SetMaxAutoExpoTimeGain(c.time, c.gain), c.expected) << c.name;
        EXPECT_EQ(rig.base->aeMaxTime, c.storedTime) << c.name;
        EXPECT_EQ(rig.base->aeMaxGain, c.storedGain) << c.name;
        if (c.expected != S_OK) continue;
        // Saved, and the live pipeline's range follows within the camera's.
        EXPECT_EQ(rig.cfg->getInt<uint32_t>(keys::kAeMaxTime, 0, 0, 0xFFFFFFFF), c.storedTime)
            << c.name;
        // The stored maximum may exceed what this camera can expose: 5000000 is saved as given,
        // but the pipeline gets 2000000.
        EXPECT_EQ(rig.P().aeMaxTime, std::min<uint32_t>(c.storedTime, 2000000)) << c.name;
        if (c.gainRange) {
            EXPECT_EQ(rig.P().aeMaxGain, c.storedGain) << c.name;
        }
    }
    SceneRig bare;
    // Differs from the default of 350000, so the check below can tell that the value was written
    // even though the call failed.
    bare.base->aeMaxTime = 1;
    EXPECT_EQ(bare.base->SetMaxAutoExpoTimeGain(0, 0), E_UNEXPECTED);
    EXPECT_EQ(bare.base->aeMaxTime, 350000u) << "stored before the pipeline is asked";
}

}  // namespace
}  // namespace vandrel::test
