// Cooling through the C interface on the simulated Model09 given a cooler,
// a fan and a temperature sensor (the pipeline object keeps the values),
// and the temperature read with its one-second stand-in.
#include <chrono>
#include <thread>

#include "tests/api/device_ops/device_ops_fixture.h"
#include "tests/api/settings_ops/settings_ops_fixture.h"

namespace vandrel {
namespace {

constexpr uint64_t kCooled = MF_TEC | MF_TEC_ONOFF | MF_FAN | MF_TEMPERATURE;

class CoolingOps : public test::SettingsOpsTest {
  protected:
    // Taking a capability out means both not adding it and removing it from the row, in case the
    // model has it already. With kCooled as the argument nothing is added and all four go.
    void OpenCooled(uint64_t remove = 0) {
        test::RowChange change;
        change.add = kCooled & ~remove;
        change.remove = remove;
        change.more = [](ModelEntry& row) {
            row.info.maxfanspeed = 3;
            row.defaults.deffanspeed = 2;
            // Targets are in tenths of a degree, so this is -15.0; the field is unsigned, and the
            // value reads back as -150.
            row.defaults.deftectarget = static_cast<uint32_t>(-150);
        };
        Open(change);
    }
    static void OnEvent(unsigned, void*) {}
};

TEST_F(CoolingOps, AtAbsoluteZeroOrBelowTheTargetIsTheModelsDefault) {
    OpenCooled();
    int32_t target = 0;
    // Model09 has no cooler to send the target to: the value is kept.
    EXPECT_EQ(Vandrelcam_put_Temperature(h, -2730), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_TECTARGET, &target), S_OK);
    EXPECT_EQ(target, -150);
    EXPECT_EQ(Camera().put_TECTarget(-2729), E_INVALIDARG) << "below -50.0 degrees";
    EXPECT_EQ(Camera().put_TECTarget(401), E_INVALIDARG);
    EXPECT_EQ(Camera().get_TECTarget(&target), S_OK);
    EXPECT_EQ(target, -150) << "a refused target changes nothing";
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_TECTARGET, 100), E_NOTIMPL);
    EXPECT_EQ(Pl().tecTarget, 100);
    // 65526 does not fit in 16 bits and wraps to -10, which is a valid target and is stored as
    // such.
    EXPECT_EQ(Vandrelcam_put_Temperature(h, 0x10000 - 10), E_NOTIMPL) << "narrowed to -1.0";
    EXPECT_EQ(Pl().tecTarget, -10);
}

TEST_F(CoolingOps, BitFifteenOfTheFanSpeedMeansTheModelsDefault) {
    OpenCooled();
    uint16_t speed = 9;
    // Bit 15 alone selects the default, so the speed reads back as 2, the value set in the changed
    // row.
    EXPECT_EQ(Camera().put_Fan(0x8000), E_NOTIMPL);
    EXPECT_EQ(Camera().get_Fan(&speed), S_OK);
    EXPECT_EQ(speed, 2);
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_FAN, 4), E_INVALIDARG) << "above 3";
    EXPECT_EQ(Vandrelcam_get_FanMaxSpeed(h), 3);
    EXPECT_EQ(Camera().put_Fan(0), E_NOTIMPL);
    EXPECT_EQ(Pl().fanSpeed, 0);
    EXPECT_EQ(Pl().tecOn, 0u) << "no cooling without the fan";
}

// Once the stream runs, a value equal to the stored one returns S_FALSE and goes no further. The
// comparison uses the value after defaults and on/off have been resolved, not the number the host
// passed.
TEST_F(CoolingOps, WhileStreamingTheStoredValueAnswersOne) {
    OpenCooled();
    // Idle, each value is handed on whatever is stored.
    EXPECT_EQ(Camera().put_Fan(0), E_NOTIMPL);
    EXPECT_EQ(Camera().put_Fan(0), E_NOTIMPL);
    EXPECT_EQ(Pl().tecOn, 0u);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &OnEvent, nullptr), S_OK);
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_TEC, 1), E_NOTIMPL)
        << "the first switch reaches the pipeline object and the device";
    // Any nonzero value means on, so 7 equals the stored 1.
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_TEC, 7), S_FALSE);
    int32_t on = 0;
    EXPECT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_TEC, &on), S_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(Pl().fanSpeed, 3) << "the cooler started the fan at full speed";
    EXPECT_EQ(Camera().put_Fan(3), S_FALSE);
    // The low bits are ignored when bit 15 is set: 0x8003 means the default 2, not 3, and so
    // differs from the stored speed.
    EXPECT_EQ(Camera().put_Fan(0x8003), E_NOTIMPL) << "the default, 2, is not the stored 3";
    EXPECT_EQ(Camera().put_TECTarget(120), E_NOTIMPL);
    EXPECT_EQ(Camera().put_TECTarget(120), S_FALSE);
    EXPECT_EQ(Camera().put_TECTarget(-2731), E_NOTIMPL) << "the default is not the stored 120";
    // The call before stored the default, -150, and -2731 resolves to -150 again, so nothing
    // changes.
    EXPECT_EQ(Camera().put_TECTarget(-2731), S_FALSE);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

TEST_F(CoolingOps, EachOperationNeedsItsCapability) {
    // Removes every cooling capability at once, so each call below must be refused for want of its
    // own one.
    OpenCooled(kCooled);
    int32_t on = 0;
    uint16_t speed = 0;
    int16_t tenths = 0;
    EXPECT_EQ(Camera().put_TEC(1), E_NOTIMPL);
    EXPECT_EQ(Camera().get_TEC(&on), E_NOTIMPL);
    EXPECT_EQ(Camera().put_TECTarget(0), E_NOTIMPL);
    EXPECT_EQ(Camera().get_TECTarget(&on), E_NOTIMPL);
    EXPECT_EQ(Camera().put_Fan(1), E_NOTIMPL);
    EXPECT_EQ(Camera().get_Fan(&speed), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_FanMaxSpeed(h), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_Temperature(h, &tenths), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_FAN, &on), E_NOTIMPL);
}

TEST_F(CoolingOps, ATemperatureTheDeviceCannotReadIsAFailureWithoutAStandIn) {
    OpenCooled();
    int16_t tenths = 123;
    // The capability is present here, so the refusal comes from the device read. With no earlier
    // good reading to stand in, the code is passed on and the output keeps its 123.
    EXPECT_EQ(Vandrelcam_get_Temperature(h, &tenths), E_NOTIMPL);
    EXPECT_EQ(tenths, 123);
    EXPECT_EQ(Vandrelcam_get_Temperature(h, nullptr), E_POINTER);
}

// ---- The temperature's stand-in ----

class Temperature : public test::DeviceOpsTest {
  protected:
    test::ScriptedOpsCamera& Build() {
        Model(MF_NETWORK | MF_TEMPERATURE);
        return BuildScripted();
    }
};

TEST_F(Temperature, AFailedReadWithinOneSecondOfAGoodOneAnswersTheGoodOne) {
    test::ScriptedOpsCamera& camera = Build();
    auto& readings = camera.pipeline.readings;
    // The reads use these up in order. Readings are tenths of a degree and are accepted from -1000
    // to 1000, so 1001 and -1001 count as failures although the device said S_OK.
    readings = {{S_OK, 215}, {E_FAIL, 0}, {S_OK, 1001}, {S_OK, -1001}, {S_OK, -1000}};
    int16_t t = 0;
    EXPECT_EQ(camera.get_Temperature(&t), S_OK);
    EXPECT_EQ(t, 215);
    t = 0;
    EXPECT_EQ(camera.get_Temperature(&t), S_OK) << "a failed read";
    EXPECT_EQ(t, 215);
    t = 0;
    EXPECT_EQ(camera.get_Temperature(&t), S_OK) << "above 100.0 degrees";
    EXPECT_EQ(t, 215);
    EXPECT_EQ(camera.get_Temperature(&t), S_OK) << "below -100.0 degrees";
    EXPECT_EQ(t, 215);
    EXPECT_EQ(camera.get_Temperature(&t), S_OK);
    EXPECT_EQ(t, -1000) << "the limit itself is a good reading";
}

TEST_F(Temperature, AfterASecondTheFailureShows) {
    test::ScriptedOpsCamera& camera = Build();
    camera.pipeline.readings = {{S_OK, 300}, {E_FAIL, 0}, {S_OK, 2000}};
    int16_t t = 0;
    ASSERT_EQ(camera.get_Temperature(&t), S_OK);
    // Just over the second for which a good reading may stand in, so the 300 has expired by the
    // next call.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    t = 7;
    EXPECT_EQ(camera.get_Temperature(&t), E_FAIL);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(camera.get_Temperature(&t), E_FAIL) << "an implausible reading with none to stand in";
    EXPECT_EQ(t, 7);
}

// A failure becomes E_FAIL, while S_FALSE is passed through as it is. No case writes the output,
// so t keeps its 9 throughout.
TEST_F(Temperature, WithoutAGoodReadingOrWhileTheDeviceIsNotReadyNothingIsAnswered) {
    test::ScriptedOpsCamera& camera = Build();
    camera.pipeline.readings = {{E_FAIL, 0}, {S_FALSE, 0}, {S_OK, 1500}};
    int16_t t = 9;
    EXPECT_EQ(camera.get_Temperature(&t), E_FAIL);
    EXPECT_EQ(camera.get_Temperature(&t), S_FALSE) << "not ready: the output stays";
    EXPECT_EQ(t, 9);
    EXPECT_EQ(camera.get_Temperature(&t), E_FAIL) << "1500 is no reading";
    EXPECT_EQ(t, 9);
    // A lost camera is refused before the pipeline is asked, so the read count stays at the three
    // made above.
    camera.MarkLost();
    EXPECT_EQ(camera.get_Temperature(&t), E_UNEXPECTED);
    EXPECT_EQ(camera.pipeline.temperatureReads, 3) << "a lost camera is not asked";
}

}  // namespace
}  // namespace vandrel
