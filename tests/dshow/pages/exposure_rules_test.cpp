// The exposure page's enabling table and the typed time of its "Exposure
// Time" dialog.
#include <gtest/gtest.h>

#include <clocale>

#include "dshow/pages/exposure_enabling.h"
#include "dshow/pages/exposure_time_entry.h"

namespace vandrel::pages {
namespace {

// Each row gives the automatic mode, whether gain is shown, and the policy, then the three
// expected flags.
TEST(ExposureEnabling, TableOfAutoAndPolicy) {
    // With automatic exposure off, all flags are set whatever the policy. With it on, policies 1
    // and 3 clear them all, and policy 2 leaves two set only while gain is shown.
    const struct {
        bool autoOn, gainShown;
        int32_t policy;
        ExposureEnabling expected;
    } cases[] = {
        {false, true, 1, {true, true, true}},   {false, true, 2, {true, true, true}},
        {true, true, 0, {false, false, true}},  {true, true, 1, {false, false, false}},
        {true, true, 3, {false, false, false}}, {true, true, 2, {true, true, false}},
        {false, false, 0, {true, true, true}},  {true, false, 2, {false, false, false}},
    };
    for (const auto& c : cases) {
        const ExposureEnabling got = ExposureEnablingOf(c.autoOn, c.gainShown, c.policy);
        EXPECT_EQ(got.timeSlider, c.expected.timeSlider) << c.autoOn << c.gainShown << c.policy;
        EXPECT_EQ(got.timeButton, c.expected.timeButton) << c.autoOn << c.gainShown << c.policy;
        // The gain flag is left open when no gain is shown, so a change to it there would not fail
        // this test.
        if (c.gainShown) {
            EXPECT_EQ(got.gainSlider, c.expected.gainSlider) << c.policy;
        }
    }
}

TEST(ExposureEnabling, EveryRunningModeChecksTheBox) {
    EXPECT_FALSE(AutoExposureChecked(0));
    EXPECT_TRUE(AutoExposureChecked(1));
    EXPECT_TRUE(AutoExposureChecked(2));  // a refresh must not turn mode 2 into 0
}

TEST(ExposureTimeEntry, ParsesUnderADecimalPointLocale) {
    // The decimal separator follows the C locale, which is process-wide and stays set after this
    // test. Under "C", "12.5" parses and "12,5" does not.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const unsigned timeMin = 100, timeMax = 2000000;
    // Text is in milliseconds and the result in microseconds, so "12.5" becomes 12500. Both limits
    // are inclusive: "0.1" gives 100 and "2000" gives 2000000.
    const struct {
        const wchar_t* text;
        TypedTimeError error;
        unsigned time;
    } cases[] = {
        {L"12.5", TypedTimeError::none, 12500},
        {L"0.1", TypedTimeError::none, 100},
        {L"2000", TypedTimeError::none, 2000000},
        {L"0.0125", TypedTimeError::outOfRange, 0},  // 12.5 µs
        {L"12,5", TypedTimeError::invalid, 0},
        {L"", TypedTimeError::empty, 0},
        {L"12.5 ms", TypedTimeError::invalid, 0},
        {L"abc", TypedTimeError::invalid, 0},
        {L"nan", TypedTimeError::invalid, 0},
        {L"inf", TypedTimeError::invalid, 0},
        {L"0.099", TypedTimeError::outOfRange, 0},
        {L"-5", TypedTimeError::outOfRange, 0},
        {L"2000.001", TypedTimeError::outOfRange, 0},
        {L"1e300", TypedTimeError::outOfRange, 0},
    };
    for (const auto& c : cases) {
        const TypedTime got = ParseTypedTime(c.text, timeMin, timeMax);
        EXPECT_EQ(got.error, c.error) << testing::PrintToString(std::wstring(c.text));
        // The zeros in the failing rows are not compared, so callers must look at error before
        // using time.
        if (c.error == TypedTimeError::none) {
            EXPECT_EQ(got.time, c.time);
        }
    }
}

TEST(ExposureTimeEntry, MessagesAndTexts) {
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::empty), L"The exposure time must not be empty.");
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::invalid), L"The exposure time is invalid.");
    EXPECT_STREQ(TypedTimeMessage(TypedTimeError::outOfRange),
                 L"The exposure time is out of range.");
    // Success has no message but a null pointer, so it must not be used as text unchecked.
    EXPECT_EQ(TypedTimeMessage(TypedTimeError::none), nullptr);
    EXPECT_EQ(ExposureButtonText(12500), L"12.500ms");
    EXPECT_EQ(MillisecondsText(7), L"0.007");
    // The gain is shown relative to the second argument, 250 / 100 = 2.50; a zero there must not
    // become the divisor, and 150 is then shown as 1.50.
    EXPECT_EQ(GainLabelText(250, 100), L"2.50");
    EXPECT_EQ(GainLabelText(150, 0), L"1.50");
    // A translated word holding a conversion is shown as it stands.
    EXPECT_EQ(TimeRangeText(L"Range%s", 100, 2000000), L"Range%s: [0.100, 2000.000] ms");
}

}  // namespace
}  // namespace vandrel::pages
