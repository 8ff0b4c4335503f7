// The cooling, heating, status, conversion-gain and HDR panels' rules on a
// fake camera and a recording control view.
#include <gtest/gtest.h>

#include "fakes/panel_rule_fakes.h"
#include "twain/panels/conversion_gain_rules.h"
#include "twain/panels/cooling_rules.h"
#include "twain/panels/hdr_rules.h"
#include "twain/panels/heating_rules.h"
#include "twain/panels/panel_messages.h"
#include "twain/panels/status_rules.h"

namespace vandrel::twain {
namespace {

using test::FakeControlView;
using test::FakePanelDevice;
using test::OptionCamera;

// Stands in for a camera with a cooler and a fan and couples the two: switching the cooler on sets
// the fan to 2, and stopping the fan switches the cooler off. The panels have to read the camera
// back to show these side effects. Switching the cooler off leaves the fan speed as it was.
class CoolingCamera final : public OptionCamera {
  public:
    // Without a cooler the getter fails and leaves *value alone, so a caller may use the value
    // only after checking the result.
    HRESULT get_TEC(int32_t* value) override { return hasCooler ? (*value = on, S_OK) : E_NOTIMPL; }
    HRESULT put_TEC(int32_t value) override {
        on = value;
        if (on) fan = 2;
        return S_OK;
    }
    HRESULT get_Fan(uint16_t* speed) override { return hasFan ? (*speed = fan, S_OK) : E_NOTIMPL; }
    HRESULT put_Fan(uint16_t speed) override {
        fan = speed;
        if (!fan) on = 0;
        return S_OK;
    }
    // The highest speed comes back as the result code itself, not through a pointer, so 3 is both
    // a success code and the end of the fan slider's range.
    HRESULT get_FanMaxSpeed() override { return 3; }
    HRESULT get_TECTarget(int32_t* value) override { return *value = target, S_OK; }
    HRESULT put_TECTarget(int32_t value) override {
        // Keeps each write in order, so a test can tell an unwanted write from no write even when
        // the value stays the same.
        targets.push_back(value);
        target = value;
        return S_OK;
    }
    HRESULT get_FrameRate(uint32_t* f, uint32_t* ms, uint32_t* t) override {
        *f = frames, *ms = milliseconds, *t = total;
        return S_OK;
    }
    HRESULT get_Temperature(int16_t* value) override { return *value = temperature, S_OK; }

    bool hasCooler = true, hasFan = true;
    // Temperatures are in tenths of a degree: -100 is shown as -10.0, and the 215 below as 21.5.
    int32_t on = 1, target = -100;
    uint16_t fan = 1;
    std::vector<int32_t> targets;
    uint32_t frames = 30, milliseconds = 1000, total = 1234;
    int16_t temperature = 215;
};

// The camera is declared before the device because the device takes its address while the rig is
// being built.
struct Rig {
    CoolingCamera camera;
    FakePanelDevice device{&camera};
    FakeControlView view;
};

// Fractions beyond a tenth are cut toward zero: -12.39 is -123.9 tenths and becomes -123, not
// -124. The limits hold for the cut value, so 40.05 gives 400 and passes while 40.1 gives 401 and
// is refused. Text that reads as a number but is too large, such as 1e300 or inf, is out of range;
// leftover characters, even a trailing space, make it invalid.
TEST(TargetTemperatureTest, TypedTextsBecomeTenthsTruncatedOrAreRefused) {
    struct Case {
        const wchar_t* text;
        TargetTemperature::Kind kind;
        int32_t tenths;
    };
    const Case cases[] = {
        {L"40", TargetTemperature::kValid, 400},
        {L"-50", TargetTemperature::kValid, -500},
        {L"40.05", TargetTemperature::kValid, 400},
        {L"-12.39", TargetTemperature::kValid, -123},
        {L"40.1", TargetTemperature::kOutOfRange, 0},
        {L"-50.1", TargetTemperature::kOutOfRange, 0},
        {L"1e300", TargetTemperature::kOutOfRange, 0},
        {L"inf", TargetTemperature::kOutOfRange, 0},
        {L"12abc", TargetTemperature::kInvalid, 0},
        {L"abc", TargetTemperature::kInvalid, 0},
        {L"12 ", TargetTemperature::kInvalid, 0},
        {L"", TargetTemperature::kEmpty, 0},
    };
    for (const Case& c : cases) {
        const TargetTemperature parsed = ParseTargetTemperature(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        // The tenths are compared only for valid input; in the other rows the 0 is a filler and
        // promises nothing.
        if (c.kind == TargetTemperature::kValid) {
            EXPECT_EQ(parsed.tenths, c.tenths) << c.text;
        }
    }
}

// Enter has three outcomes: a value in range is written to the camera, a bad one brings a warning
// and no write, and an empty field or a cooler that is off does nothing at all.
TEST(CoolingRulesTest, EnterSetsTheTargetOrWarnsAndKeepsIt) {
    struct Case {
        const wchar_t* typed;
        bool coolerOn;
        std::vector<int32_t> targets;
        // Null means that no message may appear.
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"40", true, {400}, nullptr},
        {L"40.05", true, {400}, nullptr},
        {L"40.1", true, {}, L"The input value is out of range [-50.0, 40.0]."},
        {L"12abc", true, {}, L"The input value is invalid."},
        {L"", true, {}, nullptr},
        {L"20", false, {}, nullptr},  // a cooler that is off takes nothing
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.camera.on = c.coolerOn;
        CoolingRules rules(&rig.device, rig.view);
        rig.view.SetText(CoolingRules::kTarget, c.typed);
        rules.OnEnter();
        EXPECT_EQ(rig.camera.targets, c.targets) << c.typed;
        // An assertion rather than an expectation, because messages[0] is read below and must
        // exist.
        ASSERT_EQ(rig.view.messages.size(), c.message ? 1u : 0u) << c.typed;
        if (!c.message) continue;
        EXPECT_EQ(rig.view.messages[0].text, c.message);
        EXPECT_EQ(rig.view.messages[0].icon, MessageIcon::kWarning);
        // After a warning the focus is on the field and the typed text is still there, so the user
        // can correct it.
        EXPECT_EQ(rig.view.focused, CoolingRules::kTarget);
        EXPECT_EQ(rig.view.Text(CoolingRules::kTarget), c.typed);
    }
}

// A reread takes the whole panel state from the camera. What the camera does not support is greyed
// rather than left with stale values.
TEST(CoolingRulesTest, RereadShowsCoolerFanAndTargetOrGreysWhatIsMissing) {
    Rig rig;
    CoolingRules rules(&rig.device, rig.view);
    // The power line sets option 0x20 against option 0x21: 50 of 200 gives the 25.0 expected
    // below.
    rig.camera.options[0x21] = 200;
    rig.camera.options[0x20] = 50;
    rules.OnCode(kCodeReread);
    EXPECT_EQ(rig.view.Checked(CoolingRules::kOn), true);
    EXPECT_EQ(rig.view.Enabled(CoolingRules::kTarget), true);
    EXPECT_EQ(rig.view.Text(CoolingRules::kTarget), L"-10.0");
    EXPECT_EQ(rig.view.Range(CoolingRules::kFan), std::make_pair(0, 3));
    EXPECT_EQ(rig.view.At(CoolingRules::kFan), 1);
    EXPECT_EQ(rig.view.Text(CoolingRules::kPowerLine), L"Cooling Power: 25.0");

    Rig bare;
    bare.camera.hasCooler = bare.camera.hasFan = false;
    CoolingRules bareRules(&bare.device, bare.view);
    // The text is set beforehand so that a line left alone can be told from one that was cleared.
    bare.view.SetText(CoolingRules::kPowerLine, L"kept");
    bareRules.OnCode(kCodeReread);
    for (int id :
         {CoolingRules::kOn, CoolingRules::kOff, CoolingRules::kTarget, CoolingRules::kFan})
        EXPECT_EQ(bare.view.Enabled(id), false) << id;
    EXPECT_EQ(bare.view.Text(CoolingRules::kTarget), L"");
    // No voltage maximum: the power line keeps its text.
    EXPECT_EQ(bare.view.Text(CoolingRules::kPowerLine), L"kept");
}

// Covers the coupling in both directions. A click on the cooler must also refresh the fan slider,
// and a fan moved to 0 must also refresh the cooler's radios and grey the target.
TEST(CoolingRulesTest, SwitchAndFanFollowEachOther) {
    Rig rig;
    rig.camera.on = 0;
    rig.camera.fan = 0;
    CoolingRules rules(&rig.device, rig.view);
    rules.OnCommand(CoolingRules::kOn, kClicked);
    EXPECT_EQ(rig.camera.on, 1);
    EXPECT_EQ(rig.view.Enabled(CoolingRules::kTarget), true);
    EXPECT_EQ(rig.view.At(CoolingRules::kFan), 2);  // the cooler started the fan

    // The view's position is set first because the scroll handler is told only which control
    // moved, not where to.
    rig.view.SetPosition(CoolingRules::kFan, 0);
    rules.OnScroll(CoolingRules::kFan);
    EXPECT_EQ(rig.camera.fan, 0);
    EXPECT_EQ(rig.view.Checked(CoolingRules::kOff), true);
    EXPECT_EQ(rig.view.Enabled(CoolingRules::kTarget), false);
}

// The timer is started even with no camera, so ticks and Enter do arrive in that state and must
// pass without a message or a written line.
TEST(CoolingRulesTest, OneSecondTimerAndNothingWithoutCamera) {
    FakeControlView view;
    FakePanelDevice none(nullptr);
    CoolingRules rules(&none, view);
    rules.OnInit();
    EXPECT_EQ(view.timers.at(CoolingRules::kTimer), 1000u);
    rules.OnTimer(CoolingRules::kTimer);
    rules.OnEnter();
    EXPECT_FALSE(view.Shown(CoolingRules::kPowerLine));
    EXPECT_TRUE(view.messages.empty());
}

// The rate is frames over the measured interval: 15 frames in 2000 ms are 7.5 a second. An
// interval of 0 would divide by zero, so the last rate stays on screen.
TEST(StatusRulesTest, TicksShowTotalRateAndTemperature) {
    Rig rig;
    StatusRules rules(&rig.device, rig.view);
    rules.OnInit();
    EXPECT_EQ(rig.view.timers.at(StatusRules::kTimer), 1000u);
    rig.camera.frames = 15;
    rig.camera.milliseconds = 2000;
    rules.OnTimer(StatusRules::kTimer);
    EXPECT_EQ(rig.view.Text(StatusRules::kTotalLine), L"Total Frames: 1234");
    EXPECT_EQ(rig.view.Text(StatusRules::kRateLine), L"Frame Rate: 7.5");
    EXPECT_EQ(rig.view.Text(StatusRules::kTemperatureLine), L"Current Temperature: 21.5");

    // An empty measuring interval shows no new rate, but the total.
    rig.camera.milliseconds = 0;
    // A changed total proves that the tick was handled and only the rate was held back.
    rig.camera.total = 9;
    rules.OnTimer(StatusRules::kTimer);
    EXPECT_EQ(rig.view.Text(StatusRules::kRateLine), L"Frame Rate: 7.5");
    EXPECT_EQ(rig.view.Text(StatusRules::kTotalLine), L"Total Frames: 9");

    // Losing the camera writes empty texts over the old readings; the lines are not merely left
    // unrefreshed.
    rules.OnCode(kCodeNoCamera);
    for (int id : {StatusRules::kTotalLine, StatusRules::kRateLine, StatusRules::kTemperatureLine})
        EXPECT_EQ(rig.view.Shown(id), L"") << id;
}

// Option 0x36 gives the highest level and 0x37 the current one. With neither set the slider is
// greyed; once they are there, a second reread sets up the range 0 to 3 and the position, and
// scrolling writes 0x37.
TEST(HeatingRulesTest, SliderRangeFromTheHighestLevelAndWrites) {
    Rig rig;
    HeatingRules rules(&rig.device, rig.view);
    rules.OnCode(kCodeReread);
    EXPECT_EQ(rig.view.Enabled(HeatingRules::kLevel), false);
    rig.camera.options[0x36] = 3;
    rig.camera.options[0x37] = 2;
    rules.OnCode(kCodeReread);
    EXPECT_EQ(rig.view.Range(HeatingRules::kLevel), std::make_pair(0, 3));
    EXPECT_EQ(rig.view.At(HeatingRules::kLevel), 2);
    rig.view.SetPosition(HeatingRules::kLevel, 1);
    rules.OnScroll(HeatingRules::kLevel);
    EXPECT_EQ(rig.camera.options[0x37], 1);
}

// The three forms share the radio ids from 1034 up, so the model flags decide which form may act.
// The plain high/low form needs kCg and gives way when kThree or kHdr is set as well; the
// three-step form needs both kCg and kThree.
TEST(ConversionGainRulesTest, EachFormMapsItsRadiosAndActsOnlyForItsModels) {
    constexpr uint64_t kCg = 1ull << 26, kHdr = 1ull << 35, kThree = 1ull << 56;
    struct Case {
        const ConversionGainForm* form;
        uint64_t flags;
        bool active;
        // The option value does not follow the radio order: on the three-step form the radios
        // write 1, 2 and 0.
        int32_t values[3];  // for radios 1034, 1035, 1036
    };
    const Case cases[] = {
        {&kHighLowForm, kCg, true, {1, 0, -1}},
        {&kHighLowForm, kCg | kThree, false, {}},
        {&kHighLowForm, kCg | kHdr, false, {}},
        {&kHighLowHdrForm, kHdr, true, {1, 0, 2}},
        {&kHighLowHdrForm, kCg, false, {}},
        {&kHighMediumLowForm, kCg | kThree, true, {1, 2, 0}},
        {&kHighMediumLowForm, kThree, false, {}},
    };
    for (const Case& c : cases) {
        for (int radio = 0; radio < c.form->radioCount; ++radio) {
            // A new rig for each radio keeps an earlier click's write from passing for this one.
            Rig rig;
            rig.camera.model.flag = c.flags;
            ConversionGainRules rules(&rig.device, rig.view, *c.form);
            rules.OnCommand(1034 + radio, kClicked);
            if (!c.active) {
                EXPECT_TRUE(rig.camera.writes.empty()) << c.flags;
                continue;
            }
            // at() fails on a missing entry, whereas [] would insert a 0 and hide a click that
            // wrote nothing for a radio whose value is 0.
            EXPECT_EQ(rig.camera.options.at(0x19), c.values[radio]) << radio;
            // The way back: from the value just written, the reread must check that one radio and
            // no other.
            rules.OnCode(kCodeReread);
            for (int other = 0; other < c.form->radioCount; ++other)
                EXPECT_EQ(rig.view.Checked(1034 + other), other == radio) << radio << other;
        }
    }
}

// Formats 14 to 18 grey the radios. The list holds both ends of that range and their neighbours 13
// and 19, so a limit that is off by one shows.
TEST(ConversionGainRulesTest, HighDynamicRangeFormatsGreyTheRadios) {
    for (int32_t format : {0, 13, 14, 18, 19}) {
        Rig rig;
        rig.camera.model.flag = 1ull << 26;
        rig.camera.options[0x1A] = format;
        ConversionGainRules rules(&rig.device, rig.view, kHighLowForm);
        rules.OnCode(kCodeFormatChanged);
        const bool enabled = format < 14 || format > 18;
        EXPECT_EQ(rig.view.Enabled(1034), enabled) << format;
        EXPECT_EQ(rig.view.Enabled(1035), enabled) << format;
    }
}

// Option 0x57 packs two numbers: K in hundredths in the upper 16 bits, B in the lower 16.
// 0x00640010 is therefore K 100, shown as 1.00, and B 16. Each helper replaces its own half and
// keeps the other.
TEST(HdrRulesTest, SlidersPackKAndBAndDefaultsSendMinusOne) {
    EXPECT_EQ(WithHdrK(0x00640010, 250), 0x00FA0010);
    EXPECT_EQ(WithHdrB(0x00640010, 0xFFFF), 0x0064FFFF);
    Rig rig;
    rig.camera.options[0x57] = 0x00640010;  // K 1.00, B 16
    rig.camera.options[0x58] = 100;
    HdrRules rules(&rig.device, rig.view);
    rules.OnInit();
    // K runs from 0.01 to 255.00 in hundredths, which fits its 16 bits.
    EXPECT_EQ(rig.view.Range(HdrRules::kK), std::make_pair(1, 25500));
    rules.OnCode(kCodeReread);
    EXPECT_EQ(rig.view.Text(HdrRules::kKLabel), L"1.00");
    EXPECT_EQ(rig.view.Text(HdrRules::kBLabel), L"16");
    EXPECT_EQ(rig.view.At(HdrRules::kThreshold), 100);

    rig.view.SetPosition(HdrRules::kK, 250);
    rules.OnScroll(HdrRules::kK);
    // 250 is 0xFA, so only the upper half changes and B stays 0x0010.
    EXPECT_EQ(rig.camera.options[0x57], 0x00FA0010);
    EXPECT_EQ(rig.view.Text(HdrRules::kKLabel), L"2.50");

    // Drops the slider's write so that the first two entries are those of the defaults button.
    // More writes may follow them.
    rig.camera.writes.clear();
    rules.OnCommand(HdrRules::kDefaults, kClicked);
    ASSERT_GE(rig.camera.writes.size(), 2u);
    EXPECT_EQ(rig.camera.writes[0], std::make_pair(0x57u, -1));
    EXPECT_EQ(rig.camera.writes[1], std::make_pair(0x58u, -1));
}

// Neither HDR option is set on this camera, so a reread must leave the label unwritten instead of
// showing a K of zero.
TEST(HdrRulesTest, AModelWithoutTheFeatureIsNotRead) {
    Rig rig;
    HdrRules rules(&rig.device, rig.view);
    rules.OnCode(kCodeReread);
    EXPECT_FALSE(rig.view.Shown(HdrRules::kKLabel));
}

}  // namespace
}  // namespace vandrel::twain
