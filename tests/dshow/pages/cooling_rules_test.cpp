// The cooling page's rules against a camera with and without a cooler: the
// staged target, the radios and fan, and the status lines.
#include "dshow/pages/cooling_rules.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "pages/preset_cooling_camera.h"
#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

using dshow::test::PresetCoolingCamera;

// The number parser handed to the rules. The C library's parser also accepts "1e300" and "nan" and
// stops at trailing text, so the rules have to judge the result and the end position themselves.
double Wcstod(const wchar_t* text, wchar_t** end) {
    return std::wcstod(text, end);
}

// A typed text and its result; an empty list means that the camera receives no target.
struct TargetCase {
    const wchar_t* typed;
    TargetOutcome outcome;
    std::vector<int32_t> written;
};

// Both limits, -50 and 40 degrees, are accepted, and one tenth beyond either is refused. The
// camera gets tenths without further decimals: -12.34 becomes -123. "nan" needs a check of its
// own, as it compares false with both limits, and an empty text counts as done without a write.
TEST(CoolingTarget, TypedTextIsCheckedThenWrittenInTenths) {
    const TargetCase cases[] = {
        {L"-50", TargetOutcome::kDone, {-500}},    {L"40", TargetOutcome::kDone, {400}},
        {L"-12.34", TargetOutcome::kDone, {-123}}, {L"-50.1", TargetOutcome::kOutOfRange, {}},
        {L"40.1", TargetOutcome::kOutOfRange, {}}, {L"1e300", TargetOutcome::kOutOfRange, {}},
        {L"abc", TargetOutcome::kInvalid, {}},     {L"12x", TargetOutcome::kInvalid, {}},
        {L"nan", TargetOutcome::kInvalid, {}},     {L"", TargetOutcome::kDone, {}},
    };
    for (const TargetCase& c : cases) {
        PresetCoolingCamera camera;
        EXPECT_EQ(ApplyCoolingTarget(camera, c.typed, Wcstod), c.outcome) << c.typed;
        EXPECT_EQ(camera.targetWrites, c.written) << c.typed;
    }
}

// The outcome is kDone although nothing was written, so a caller cannot tell from it whether the
// camera received a target.
TEST(CoolingTarget, NothingIsWrittenWhileTheCoolerIsOffOrAbsent) {
    PresetCoolingCamera off;
    off.coolerOn = 0;
    EXPECT_EQ(ApplyCoolingTarget(off, L"-10", Wcstod), TargetOutcome::kDone);
    EXPECT_TRUE(off.targetWrites.empty());

    PresetCoolingCamera fanOnly;
    fanOnly.hasCooler = false;
    EXPECT_EQ(ApplyCoolingTarget(fanOnly, L"-10", Wcstod), TargetOutcome::kDone);
    EXPECT_TRUE(fanOnly.targetWrites.empty());
}

// Without a cooler the target text stays empty, but the fan and the heating are still read: they
// do not depend on the cooler.
TEST(CoolingView, ACameraWithAFanButNoCoolerShowsNoTarget) {
    PresetCoolingCamera camera;
    camera.hasCooler = false;
    camera.options[VANDRELCAM_OPTION_HEAT] = 2;
    const CoolingView view = ReadCoolingView(camera);
    EXPECT_FALSE(view.cooler.exists);
    EXPECT_FALSE(view.cooler.targetEnabled());
    EXPECT_TRUE(view.targetText.empty());
    EXPECT_TRUE(view.fan.enabled);
    EXPECT_EQ(view.fan.highest, 3);
    EXPECT_EQ(view.fan.position, 2);
    EXPECT_EQ(view.heating, 2);
}

// The camera's target is in tenths of a degree, so -155 is shown as "-15.5".
TEST(CoolingView, ACooledCameraShowsItsTargetInDegrees) {
    PresetCoolingCamera camera;
    camera.target = -155;
    const CoolingView view = ReadCoolingView(camera);
    EXPECT_TRUE(view.cooler.exists);
    EXPECT_TRUE(view.cooler.targetEnabled());
    EXPECT_EQ(view.targetText, L"-15.5");
    camera.hasFan = false;
    EXPECT_FALSE(ReadCoolingView(camera).fan.enabled);
}

// Switching on returns the fan position to show along with the new state. Without a cooler both
// switches report failure and leave the camera unwritten.
TEST(CoolingSwitches, OnAndOffActOnlyWithACooler) {
    PresetCoolingCamera camera;
    camera.coolerOn = 0;
    const std::optional<CoolerSwitched> on = SwitchCoolerOn(camera);
    // Asserted, not just expected, because the next check reads the optional's content.
    ASSERT_TRUE(on);
    EXPECT_EQ(on->fanPosition, 2);
    EXPECT_TRUE(SwitchCoolerOff(camera));
    EXPECT_EQ(camera.tecWrites, (std::vector<int32_t>{1, 0}));

    PresetCoolingCamera fanOnly;
    fanOnly.hasCooler = false;
    EXPECT_FALSE(SwitchCoolerOn(fanOnly));
    EXPECT_FALSE(SwitchCoolerOff(fanOnly));
    EXPECT_TRUE(fanOnly.tecWrites.empty());
}

// MoveFan returns the cooler's state after the fan was written, so the page can follow a cooler
// that went off with its fan. Without a cooler there is no state to return, and the result is
// empty.
TEST(CoolingSwitches, StoppingTheFanShowsTheCoolerOffOnceTheCameraReportsIt) {
    PresetCoolingCamera camera;
    const std::optional<CoolerState> cooler = MoveFan(camera, 0);
    ASSERT_TRUE(cooler);
    EXPECT_FALSE(cooler->on);
    EXPECT_EQ(camera.fanWrites, (std::vector<uint16_t>{0}));

    camera.hasCooler = false;
    EXPECT_FALSE(MoveFan(camera, 1));
}

// The power is the present voltage as a percentage of the maximum: 200 of 800 gives 25.0.
TEST(CoolingStatus, TemperatureAndPowerAppearOnlyWhenTheCameraGivesThem) {
    PresetCoolingCamera camera;
    camera.options[VANDRELCAM_OPTION_TEC_VOLTAGE_MAX] = 800;
    camera.options[VANDRELCAM_OPTION_TEC_VOLTAGE] = 200;
    CoolingStatus status = ReadCoolingStatus(camera);
    EXPECT_EQ(status.temperature, -12.3);
    EXPECT_EQ(status.power, 25.0);
    EXPECT_EQ(StatusLine(L"Cooling Power", *status.power), L"Cooling Power: 25.0");
    EXPECT_EQ(StatusLine(L"Current Temperature", *status.temperature),
              L"Current Temperature: -12.3");

    // A maximum of zero cannot be divided by, so the power is left out, and an unreadable
    // temperature likewise gives no value instead of a zero.
    camera.options[VANDRELCAM_OPTION_TEC_VOLTAGE_MAX] = 0;
    camera.temperatureReadable = false;
    status = ReadCoolingStatus(camera);
    EXPECT_FALSE(status.temperature);
    EXPECT_FALSE(status.power);
}

// An option the camera does not hold gives an empty result, which keeps "no heating range" apart
// from a range of zero.
TEST(CoolingStatus, TheHeatingRangeComesFromItsOption) {
    PresetCoolingCamera camera;
    EXPECT_FALSE(ReadHeatingMaximum(camera));
    camera.options[VANDRELCAM_OPTION_HEAT_MAX] = 5;
    EXPECT_EQ(ReadHeatingMaximum(camera), 5);
}

}  // namespace
}  // namespace vandrel::pages
