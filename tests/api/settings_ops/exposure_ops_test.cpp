// Exposure time, analogue gain and the automatic-exposure limits through the
// C interface on the simulated Model09 (gain 100 to 300 percent), and on the
// same camera without an analogue gain or with a trigger.
#include <gtest/gtest.h>

#include "api/settings_ops/settings_ops_fixture.h"
#include "settings/settings_keys.h"

namespace vandrel::test {
namespace {

// The fields stand in the argument order of put_AutoExpoRange and get_AutoExpoRange, so a braced
// row reads like the call. The starting values 1 to 4 match no range expected in these tests, so
// an output the getter fails to write shows up in the comparison.
struct Limits {
    uint32_t maxTime = 1, minTime = 2;
    uint16_t maxGain = 3, minGain = 4;
    bool operator==(const Limits& o) const {
        return maxTime == o.maxTime && minTime == o.minTime && maxGain == o.maxGain &&
               minGain == o.minGain;
    }
};

class ExposureOps : public SettingsOpsTest {
  protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the call
    // fails, the odd starting values come back and the caller's comparison fails as well.
    Limits Range() {
        Limits l;
        EXPECT_EQ(Vandrelcam_get_AutoExpoRange(h, &l.maxTime, &l.minTime, &l.maxGain, &l.minGain),
                  S_OK);
        return l;
    }
};

// All rows run on one open camera, so each stored range carries over to the next row. The refused
// rows expect the defaults only because the first row stored them; an accepted row moved ahead of
// them would change what they find.
TEST_F(ExposureOps, AutoExposureRangeDefaultsChecksAndKeepsWhatARefusalFinds) {
    Open();
    struct Case {
        const char* name;
        Limits in;
        HRESULT result;
        Limits stored;  // after the call
    };
    // Times are in microseconds. A zero maximum time becomes 350000, a zero maximum gain 500 and a
    // zero minimum gain 100, while a zero minimum time stays 0. The stored gains are held to 100
    // to 5000, not to the camera's own 300, so 500 and 5000 are both kept.
    const Limits defaults{350000, 0, 500, 100};
    const Case cases[] = {
        {"zeros take the defaults", {0, 0, 0, 0}, S_OK, defaults},
        {"time above 5 s", {5000001, 0, 0, 0}, E_INVALIDARG, defaults},
        {"maximum time below minimum", {1000, 2000, 0, 0}, E_INVALIDARG, defaults},
        {"gain below 100", {100000, 0, 99, 0}, E_INVALIDARG, defaults},
        {"gain above 5000", {100000, 0, 5001, 0}, E_INVALIDARG, defaults},
        {"minimum gain below 100", {100000, 0, 200, 50}, E_INVALIDARG, defaults},
        {"maximum gain below minimum", {100000, 0, 200, 300}, E_INVALIDARG, defaults},
        {"a range within limits", {200000, 1000, 250, 120}, S_OK, {200000, 1000, 250, 120}},
        {"5 s exactly", {5000000, 0, 5000, 0}, S_OK, {5000000, 0, 5000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps a message logged by an earlier row from satisfying the
        // check below.
        LogCapture log;
        EXPECT_EQ(
            Vandrelcam_put_AutoExpoRange(h, c.in.maxTime, c.in.minTime, c.in.maxGain, c.in.minGain),
            c.result);
        // All four values are compared, so a partial store would show: with {100000, 0, 99, 0} the
        // time alone is acceptable, yet the maximum time must stay 350000.
        EXPECT_TRUE(Range() == c.stored);
        if (c.in.maxTime == 1000) {
            EXPECT_TRUE(log.Has("SetAutoExpoRange: bad range, 1000, 2000"));
        }
    }
    // The live pipeline applies the limits within the sensor's and the model's.
    ASSERT_EQ(Vandrelcam_put_AutoExpoRange(h, 200000, 1000, 250, 120), S_OK);
    // The last row left 5 s and gain 5000 behind, hence the new range just above. Its gains lie
    // within the camera's 100 to 300 percent, so they must arrive in the pipeline unchanged.
    EXPECT_EQ(Live().aeMaxGain, 250);
    EXPECT_EQ(Live().aeMinGain, 120);
    EXPECT_EQ(Live().aeMaxTime, 200000u);
}

TEST_F(ExposureOps, MinimumAboveTheMaximumIsRefusedAndChangesNothing) {
    Open();
    ASSERT_EQ(Vandrelcam_put_AutoExpoRange(h, 100000, 500, 200, 110), S_OK);
    // Each refused call breaks one rule by a single step: 100001 against the maximum time 100000,
    // then 201 against the maximum gain 200. The other argument is acceptable both times, and must
    // not be stored on its own.
    EXPECT_EQ(Vandrelcam_put_MinAutoExpoTimeAGain(h, 100001, 150), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_MinAutoExpoTimeAGain(h, 2000, 201), E_INVALIDARG);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_TRUE((Range() == Limits{100000, 500, 200, 110}));
    EXPECT_EQ(Vandrelcam_put_MinAutoExpoTimeAGain(h, 2000, 150), S_OK);
    unsigned minTime = 0;
    unsigned short minGain = 0;
    EXPECT_EQ(Vandrelcam_get_MinAutoExpoTimeAGain(h, &minTime, &minGain), S_OK);
    EXPECT_EQ(minTime, 2000u);
    EXPECT_EQ(minGain, 150);
    EXPECT_EQ(Live().aeMinGain, 150);
    // The maximum keeps to the minimum, and 0 means the defaults.
    EXPECT_EQ(Vandrelcam_put_MaxAutoExpoTimeAGain(h, 1000, 300), E_INVALIDARG);
    // The defaults 350000 and 500 lie above the stored minimums 2000 and 150, so replacing the
    // zeros gives a range that passes the check which refused 1000 just before.
    EXPECT_EQ(Vandrelcam_put_MaxAutoExpoTimeAGain(h, 0, 0), S_OK);
    unsigned maxTime = 0;
    unsigned short maxGain = 0;
    EXPECT_EQ(Vandrelcam_get_MaxAutoExpoTimeAGain(h, &maxTime, &maxGain), S_OK);
    EXPECT_EQ(maxTime, 350000u);
    EXPECT_EQ(maxGain, 500);
}

TEST_F(ExposureOps, TimeAndGainKeepToTheirRanges) {
    Open();
    unsigned min = 0, max = 0, def = 0;
    ASSERT_EQ(Vandrelcam_get_ExpTimeRange(h, &min, &max, &def), S_OK);
    // The strict order keeps the default apart from both ends, so the read-back below can tell
    // which of the accepted times was stored last.
    ASSERT_LT(min, def);
    ASSERT_LT(def, max);
    unsigned short gmin = 0, gmax = 0, gdef = 0;
    ASSERT_EQ(Vandrelcam_get_ExpoAGainRange(h, &gmin, &gmax, &gdef), S_OK);
    EXPECT_EQ(gmin, 100);
    EXPECT_EQ(gmax, 300);
    EXPECT_EQ(Vandrelcam_get_ExpTimeRange(h, nullptr, nullptr, nullptr), S_OK);

    struct TimeCase {
        unsigned time;
        HRESULT result;
    };
    // The default comes last because the read-back after the loop expects it. The times one step
    // outside either end are refused, and the ends themselves are accepted.
    for (const TimeCase& c : {TimeCase{min - 1, E_INVALIDARG}, TimeCase{max + 1, E_INVALIDARG},
                              TimeCase{min, S_OK}, TimeCase{max, S_OK}, TimeCase{def, S_OK}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(Vandrelcam_put_ExpoTime(h, c.time), c.result);
    }
    unsigned time = 0;
    EXPECT_EQ(Vandrelcam_get_ExpoTime(h, &time), S_OK);
    EXPECT_EQ(time, def);
    EXPECT_EQ(Vandrelcam_get_ExpoTime(h, nullptr), E_POINTER);
    unsigned real = 0;
    EXPECT_EQ(Vandrelcam_get_RealExpoTime(h, &real), S_OK);
    EXPECT_GT(real, 0u);

    // 0x10000 + 200 is 65736, whose low 16 bits are 200, a gain within 100 to 300. It is accepted
    // only because the value is narrowed before the range check. It stands last so that the
    // read-back finds it.
    for (unsigned gain : {99u, 301u, 0x10000u + 200u})
        EXPECT_EQ(Vandrelcam_put_ExpoAGain(h, gain), gain == 0x10000u + 200u ? S_OK : E_INVALIDARG)
            << gain;
    unsigned short gain = 0;
    EXPECT_EQ(Vandrelcam_get_ExpoAGain(h, &gain), S_OK);
    EXPECT_EQ(gain, 200) << "the export takes the low 16 bits";
}

TEST_F(ExposureOps, WithoutAnAnalogueGainTheGainOperationsAreRefusedAndGainLimitsIgnored) {
    // A row whose gain minimum is its maximum has no analogue gain.
    RowChange change;
    change.noAnalogueGain = true;
    Open(change);
    // The null pointer is answered with E_NOTIMPL rather than E_POINTER, so the missing gain is
    // noticed before the pointer is looked at.
    EXPECT_EQ(Vandrelcam_get_ExpoAGain(h, nullptr), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_ExpoAGain(h, 100), E_NOTIMPL);
    // Gains out of any range are not looked at; the time limits still are.
    EXPECT_EQ(Vandrelcam_put_AutoExpoRange(h, 100000, 0, 99, 7), S_OK);
    EXPECT_EQ(Vandrelcam_put_AutoExpoRange(h, 1000, 2000, 0, 0), E_INVALIDARG);
    // The gains start at values that differ from the 99 and 7 passed above. The getter still
    // succeeds, but fills in the times only, and those are from the accepted call, not the refused
    // one.
    Limits l{0, 0, 4321, 1234};
    EXPECT_EQ(Vandrelcam_get_AutoExpoRange(h, &l.maxTime, &l.minTime, &l.maxGain, &l.minGain),
              S_OK);
    EXPECT_TRUE((l == Limits{100000, 0, 4321, 1234})) << "gain outputs untouched";
}

TEST_F(ExposureOps, LightFrequencyAndAutomaticExposureTarget) {
    Open();
    struct Case {
        int value;
        HRESULT result;
    };
    // 258 is 0x102, whose low byte is the valid mode 2; its refusal shows that the whole value is
    // checked. Setting the current mode again gives S_FALSE, so the order of the rows matters.
    for (const Case& c : {Case{3, E_INVALIDARG}, Case{-1, E_INVALIDARG}, Case{258, E_INVALIDARG},
                          Case{1, S_OK}, Case{1, S_FALSE}, Case{2, S_OK}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Vandrelcam_put_HZ(h, c.value), c.result);
    }
    int hz = -1;
    EXPECT_EQ(Vandrelcam_get_HZ(h, &hz), S_OK);
    EXPECT_EQ(hz, 2);

    // The target runs from 16 to 220, with both ends accepted. The second 220 changes nothing and
    // gives S_FALSE, and 120 comes last for the read-back.
    for (const Case& c : {Case{15, E_INVALIDARG}, Case{221, E_INVALIDARG}, Case{16, S_OK},
                          Case{220, S_OK}, Case{220, S_FALSE}, Case{120, S_OK}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Vandrelcam_put_AutoExpoTarget(h, static_cast<unsigned>(c.value)), c.result);
    }
    unsigned short target = 0;
    EXPECT_EQ(Vandrelcam_get_AutoExpoTarget(h, &target), S_OK);
    EXPECT_EQ(target, 120);
    EXPECT_EQ(Vandrelcam_get_AutoExpoTarget(h, nullptr), E_POINTER);

    EXPECT_EQ(Vandrelcam_put_AutoExpoEnable(h, 1), S_OK);
    int mode = -1;
    EXPECT_EQ(Vandrelcam_get_AutoExpoEnable(h, &mode), S_OK);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(Vandrelcam_put_AutoExpoEnable(h, 0), S_OK);
    EXPECT_EQ(Vandrelcam_get_AutoExpoEnable(h, &mode), S_OK);
    EXPECT_EQ(mode, 0);
}

TEST_F(ExposureOps, ModeTimesApplyOnlyInTheirModeAndAreSaved) {
    OpenWithStore({MF_TRIGGER_SOFT});
    unsigned min = 0, max = 0, def = 0;
    ASSERT_EQ(Vandrelcam_get_ExpTimeRange(h, &min, &max, &def), S_OK);
    IInternal* internal = nullptr;
    ASSERT_EQ(Camera().QueryInterface(kIidIInternal, reinterpret_cast<void**>(&internal)), S_OK);
    // The camera is in video mode: the trigger time waits for its mode.
    const uint32_t triggerTime = def + 1000, videoTime = def + 2000;
    // Mode 1 is the trigger mode and mode 0 the video mode. The trigger time is saved at once,
    // although the current exposure time stays at the default; the two test times differ from it
    // and from each other, so a mix-up would show.
    EXPECT_EQ(internal->put_ModeTime(1, triggerTime), S_OK);
    unsigned now = 0;
    EXPECT_EQ(Vandrelcam_get_ExpoTime(h, &now), S_OK);
    EXPECT_EQ(now, def);
    EXPECT_EQ(Stored(keys::kTriggerModeTime), static_cast<int32_t>(triggerTime));
    EXPECT_EQ(internal->put_ModeTime(0, videoTime), S_OK);
    EXPECT_EQ(Vandrelcam_get_ExpoTime(h, &now), S_OK);
    EXPECT_EQ(now, videoTime);
    EXPECT_EQ(Stored(keys::kVideoModeTime), static_cast<int32_t>(videoTime));
    // Setting the video time in between must not have overwritten the trigger time.
    uint32_t read = 0;
    EXPECT_EQ(internal->get_ModeTime(1, &read), S_OK);
    EXPECT_EQ(read, triggerTime);
    EXPECT_EQ(internal->get_ModeTime(0, nullptr), E_POINTER);
}

TEST_F(ExposureOps, ModeTimesNeedATrigger) {
    Open();
    IInternal* internal = nullptr;
    ASSERT_EQ(Camera().QueryInterface(kIidIInternal, reinterpret_cast<void**>(&internal)), S_OK);
    uint32_t t = 0;
    // 1000 lies within the exposure range, so the refusal comes from the missing trigger and not
    // from the value.
    EXPECT_EQ(internal->put_ModeTime(1, 1000), E_NOTIMPL);
    EXPECT_EQ(internal->get_ModeTime(1, &t), E_NOTIMPL);
}

}  // namespace
}  // namespace vandrel::test
