// The frame-rate panels' rules: the stepped speed's slider, the precise
// frame rate's limits and the tenths shown with one decimal.
#include <gtest/gtest.h>

#include "fakes/panel_camera.h"
#include "twain/panels/frame_rate_rules.h"
#include "vandrelcam.h"

namespace vandrel::twain::testing {
namespace {

// The one option entry for the precise frame rate is what makes ReadSpeedSlider return nothing
// here; the cameras in the rows below lack it and each get a slider.
TEST(FrameRateRules, TheSpeedSliderIsLeftAloneOnACameraWithAPreciseFrameRate) {
    PanelCamera precise;
    precise.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE] = {150};
    EXPECT_FALSE(ReadSpeedSlider(precise));
    EXPECT_TRUE(precise.calls.empty()) << "neither range nor position asked";

    // The maximum travels in the HRESULT itself: 3 is a success code that means positions 0 to 3,
    // while the negative E_NOTIMPL gives a maximum of 0. A failing position read must stay empty,
    // because 0 is a real position.
    struct Row {
        HRESULT maxSpeed;
        PanelCamera::Option speed;
        int max;
        std::optional<int> position;
    } rows[] = {
        {3, {2, S_OK}, 3, 2},
        {1, {0, E_FAIL}, 1, std::nullopt},
        {E_NOTIMPL, {0, S_OK}, 0, 0},
    };
    for (const Row& row : rows) {
        PanelCamera camera;
        camera.maxSpeed = row.maxSpeed;
        camera.speed = row.speed;
        const auto slider = ReadSpeedSlider(camera);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->max, row.max);
        EXPECT_EQ(slider->position, row.position);
    }
    // Only the low byte of a position is kept, so 0x1FE becomes 0xFE.
    EXPECT_EQ(SpeedOfPosition(0x1FE), 0xFE);
}

TEST(FrameRateRules, LimitsAndRateComeFromTheCamera) {
    struct Row {
        const char* what;
        std::optional<PanelCamera::Option> lowest, highest, current;
        int wantLowest, wantHighest, wantCurrent;
    } rows[] = {
        {"all answered", {{50, S_OK}}, {{600, S_OK}}, {{305, S_OK}}, 50, 600, 305},
        {"a rate clamped to a lower highest",
         {{50, S_OK}},
         {{200, S_OK}},
         {{200, S_OK}},
         50,
         200,
         200},
        {"no lowest", std::nullopt, {{600, S_OK}}, {{305, S_OK}}, 1, 600, 305},
        {"failing lowest", {{50, E_FAIL}}, {{600, S_OK}}, {{305, S_OK}}, 1, 600, 305},
        {"no highest nor rate", {{50, S_OK}}, std::nullopt, std::nullopt, 50, 50, 50},
        {"highest below lowest", {{50, S_OK}}, {{10, S_OK}}, {{50, S_OK}}, 50, 50, 50},
    };
    for (const Row& row : rows) {
        PanelCamera camera;
        // An empty column leaves the option out of the camera altogether, which is a different
        // case from an entry that is present but answers E_FAIL.
        if (row.lowest) camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN] = *row.lowest;
        if (row.highest) camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX] = *row.highest;
        if (row.current) camera.options[VANDRELCAM_OPTION_PRECISE_FRAMERATE] = *row.current;
        // A lowest limit that is missing or fails reads as 1, and the highest is never below the
        // lowest: limits of 50 and 10 come back as 50 and 50.
        const FrameRateRange range = ReadFrameRateRange(camera);
        EXPECT_EQ(range.lowest, row.wantLowest) << row.what;
        EXPECT_EQ(range.highest, row.wantHighest) << row.what;
        EXPECT_EQ(range.current, row.wantCurrent) << row.what;
    }
    // The two limits are easy to mix up because the maximum has the smaller option number, so both
    // numbers are pinned here.
    EXPECT_EQ(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, 0x32);
    EXPECT_EQ(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, 0x2C);
}

TEST(FrameRateRules, BandwidthReadsAsZeroWhenUnanswered) {
    PanelCamera camera;
    EXPECT_EQ(ReadBandwidth(camera), 0);
    // The failing read carries 80 beside its error, so a result of 0 shows that the result code is
    // checked before the value is used.
    camera.options[VANDRELCAM_OPTION_BANDWIDTH] = {80, E_FAIL};
    EXPECT_EQ(ReadBandwidth(camera), 0);
    camera.options[VANDRELCAM_OPTION_BANDWIDTH] = {80, S_OK};
    EXPECT_EQ(ReadBandwidth(camera), 80);
}

TEST(FrameRateRules, TenthsShowWithOneDecimal) {
    // Rates are whole tenths of a frame per second, and a value under ten still gets a digit
    // before the point: 1 gives 0.1.
    EXPECT_EQ(FrameRateText(0), "0.0");
    EXPECT_EQ(FrameRateText(305), "30.5");
    EXPECT_EQ(FrameRateText(1), "0.1");
    // Only the two limits appear in the text; the third number, 100, leaves no trace in it.
    EXPECT_EQ(FrameRateRangeText({5, 1500, 100}), "[0.5, 150.0]");
}

}  // namespace
}  // namespace vandrel::twain::testing
