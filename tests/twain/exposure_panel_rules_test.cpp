// The exposure panels' rules: enabling under automatic exposure, the time
// button's and gain label's texts, the typed time of the "Exposure Time"
// dialog and the checks of the "Auto Exposure" dialog.
#include <gtest/gtest.h>

#include "dshow/pages_shared/expo_slider.h"
#include "twain/panels/exposure_rules.h"

namespace vandrel::twain {
namespace {

// The slider works in positions, not times, so converting a position back could miss the camera's
// limits. This pins both ends of a range of 100 to 2000000: position 74 must give exactly 100 and
// position 2000 exactly 2000000, which keeps the shortest and longest times reachable by dragging.
TEST(ExposurePanelRules, TheSliderEndsWriteTheRangeEndsExactly) {
    const pages::ExpoSliderRange range = pages::ExpoSliderRangeOf(100, 2000000);
    EXPECT_EQ(range.lo, 74u);
    EXPECT_EQ(range.hi, 2000u);
    EXPECT_EQ(pages::SliderToExpoTime(range.lo, 100, 2000000), 100u);
    EXPECT_EQ(pages::SliderToExpoTime(range.hi, 100, 2000000), 2000000u);
}

// With automatic exposure off, the time is enabled and the gain follows whether it is shown. With
// it on and the gain shown, policy 0 leaves only the gain to the user, policy 2 only the time, and
// policies 1 and 3 neither. Without a gain, automatic exposure locks the time even under policy 2,
// as the last row shows.
TEST(ExposurePanelRules, EnablingFollowsAutoExposureAndThePolicy) {
    struct Case {
        bool autoOn;
        bool gainShown;
        int32_t policy;
        bool time;
        bool gain;
    };
    const Case cases[] = {
        {false, true, 1, true, true},   {true, true, 0, false, true},
        {true, true, 1, false, false},  {true, true, 2, true, false},
        {true, true, 3, false, false},  {false, false, 0, true, false},
        {true, false, 2, false, false},
    };
    for (const Case& c : cases) {
        // A failure prints the row's inputs run together, such as "truetrue2" for the fourth row.
        SCOPED_TRACE(testing::Message() << c.autoOn << c.gainShown << c.policy);
        const ExposureEnabling enabled = ExposureControlsEnabled(c.autoOn, c.gainShown, c.policy);
        EXPECT_EQ(enabled.time, c.time);
        EXPECT_EQ(enabled.gain, c.gain);
    }
}

// The time goes in as microseconds and comes out as milliseconds with three decimals, so 33333
// gives 33.333ms. The gain label is the gain over its minimum, 150 / 100 = 1.50.
TEST(ExposurePanelRules, TimeButtonAndGainLabelTexts) {
    EXPECT_EQ(RealTimeText(0), L"0.000ms");
    EXPECT_EQ(RealTimeText(33333), L"33.333ms");
    EXPECT_EQ(GainLabel(150, 100), L"1.50");
    EXPECT_EQ(GainLabel(100, 0), L"0.00") << "no division by a zero minimum";
}

// The text is in milliseconds while the limits and the result are in microseconds, so "0.5"
// becomes 500. Both limits are allowed. "0.0999" is 99.9 microseconds and must not be rounded up
// to the limit of 100. "-1" is a readable number and so out of range, whereas trailing letters as
// in "1.5ms" make the text invalid.
TEST(ExposurePanelRules, TypedTime) {
    struct Case {
        const wchar_t* text;
        TypedTimeError error;
        uint32_t time;
    };
    const Case cases[] = {
        {L"0.5", TypedTimeError::kNone, 500},          {L"2000", TypedTimeError::kNone, 2000000},
        {L"0.1", TypedTimeError::kNone, 100},          {L"0.0999", TypedTimeError::kOutOfRange, 0},
        {L"2000.001", TypedTimeError::kOutOfRange, 0}, {L"", TypedTimeError::kEmpty, 0},
        {L"abc", TypedTimeError::kInvalid, 0},         {L"1.5ms", TypedTimeError::kInvalid, 0},
        {L"-1", TypedTimeError::kOutOfRange, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::wstring(c.text).size() << '"');
        const TypedTime typed = ParseTypedTime(c.text, 100, 2000000);
        EXPECT_EQ(typed.error, c.error);
        // The 0 in the failing rows is only a filler: the time has a checked meaning only when
        // there is no error.
        if (c.error == TypedTimeError::kNone) {
            EXPECT_EQ(typed.time, c.time);
        }
    }
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::kEmpty), L"The exposure time must not be empty.");
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::kInvalid), L"The exposure time is invalid.");
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::kOutOfRange),
                 L"The exposure time is out of range.");
}

TEST(ExposurePanelRules, PolicyItemsWithAndWithoutGain) {
    ASSERT_EQ(PolicyItems(false).size(), 1u);
    EXPECT_STREQ(PolicyItems(false)[0].text, L"Exposure Only");
    const std::vector<PolicyItem> items = PolicyItems(true);
    // Stops the test here on a wrong count, since the lines below index up to items[3].
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[1].text, L"Exposure Preferred");
    EXPECT_STREQ(items[1].suffix, L"Default");
    EXPECT_STREQ(items[2].text, L"Gain Only");
    EXPECT_STREQ(items[3].text, L"Gain Preferred");
}

// Only the first failing field is reported, in the order time, gain, threshold, percent: the
// second row has a bad time, gain and percent, yet names the time. The rows also sit on the
// limits: time 10 and 5000 pass and 9 fails, gain 100 passes and 99 fails, threshold 2 and 15 pass
// and 16 fails. A gain of 99 passes when the gain is not shown.
TEST(ExposurePanelRules, AutoExposureChecksInOrder) {
    struct Case {
        AutoExposureTexts texts;
        bool gainShown;
        std::optional<AutoExposureField> failed;
    };
    const Case cases[] = {
        {{L"350", L"500", L"5", L"10"}, true, std::nullopt},
        {{L"9", L"50", L"1", L"0"}, true, AutoExposureField::kTime},
        {{L"5000", L"99", L"5", L"10"}, true, AutoExposureField::kGain},
        {{L"5000", L"99", L"5", L"10"}, false, std::nullopt},
        {{L"10", L"5001", L"5", L"10"}, true, AutoExposureField::kGain},
        {{L"10", L"100", L"16", L"10"}, true, AutoExposureField::kThreshold},
        {{L"10", L"100", L"2", L"0"}, true, AutoExposureField::kPercent},
        {{L"10", L"100", L"15", L""}, true, AutoExposureField::kPercent},
        {{L"1x", L"100", L"15", L"5"}, true, AutoExposureField::kTime},
    };
    for (const Case& c : cases) {
        const AutoExposureCheck check = CheckAutoExposure(c.texts, c.gainShown);
        EXPECT_EQ(check.failed, c.failed);
    }
    const AutoExposureCheck ok = CheckAutoExposure({L"350", L"800", L"7", L"30"}, true);
    EXPECT_EQ(ok.values.timeMs, 350u);
    EXPECT_EQ(ok.values.gain, 800u);
    EXPECT_EQ(ok.values.threshold, 7u);
    EXPECT_EQ(ok.values.percent, 30u);
    // The typed 800 is replaced by 500 when the gain is not shown.
    EXPECT_EQ(CheckAutoExposure({L"350", L"800", L"7", L"30"}, false).values.gain, 500u)
        << "without gain the gain is never the typed one";
}

// The first argument is the camera's percentage, the second the remembered one. A camera value of
// 0 means off and 100 is no usable peak setting either, so both show the remembered percentage; 30
// is shown as it is.
TEST(ExposurePanelRules, PeakModeShownFromTheCameraOrTheRemembered) {
    EXPECT_FALSE(PeakModeShown(0, 10).enabled);
    EXPECT_EQ(PeakModeShown(0, 10).percent, 10u);
    EXPECT_EQ(PeakModeShown(100, 25).percent, 25u);
    EXPECT_TRUE(PeakModeShown(30, 10).enabled);
    EXPECT_EQ(PeakModeShown(30, 10).percent, 30u);
}

}  // namespace
}  // namespace vandrel::twain
