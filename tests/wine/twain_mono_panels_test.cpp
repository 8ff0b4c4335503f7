// The image panels on a monochrome camera.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <string>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"

namespace {

using vandrel::ICam;
using vandrel::testing::TwainPanelHarness;
using namespace std::chrono_literals;

int SliderPosition(HWND slider) {
    return static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// A monochrome camera: the colour panel greys hue, saturation and brightness
// at 0, 128 and 0, its defaults change only contrast and gamma, and the
// histogram offers "Gray" alone.
TEST(MonochromePanels, TheColourControlsAreGreyedAndTheHistogramIsGray) {
    // The harness names the simulated camera, so this test starts one of its own with a monochrome
    // model.
    TwainPanelHarness harness(L"Model25:pattern");
    ASSERT_TRUE(harness.Start()) << harness.failure();
    ICam& camera = *harness.Camera();
    ASSERT_EQ(camera.get_MonoMode(), S_OK) << "a monochrome camera";
    harness.Pump(500ms);
    ASSERT_TRUE(harness.Focus(129));
    // Control number and expected position. The number is also printed on failure, to tell which
    // of the three sliders was wrong.
    const std::pair<int, int> greyed[] = {{1156, 0}, {1076, 128}, {1157, 0}};
    for (const auto& [slider, value] : greyed) {
        EXPECT_FALSE(IsWindowEnabled(harness.Control(129, slider))) << slider;
        EXPECT_EQ(SliderPosition(harness.Control(129, slider)), value) << slider;
    }
    EXPECT_TRUE(IsWindowEnabled(harness.Control(129, 1074))) << "gamma works";
    // 60 differs from the default of 100, so the check after the defaults button shows that gamma
    // really was written back.
    harness.Slide(129, 1074, 60);
    int32_t gamma = 0;
    ASSERT_EQ(camera.get_Gamma(&gamma), S_OK);
    EXPECT_EQ(gamma, 60);
    harness.Click(129, 1023);
    ASSERT_EQ(camera.get_Gamma(&gamma), S_OK);
    EXPECT_EQ(gamma, 100);
    EXPECT_EQ(SliderPosition(harness.Control(129, 1076)), 128) << "saturation untouched";

    ASSERT_TRUE(harness.Focus(127));
    const HWND channels = harness.Control(127, 1024);
    ASSERT_EQ(SendMessageW(channels, CB_GETCOUNT, 0, 0), 1);
    // A combo box's text is that of its selection field, so this asks for the single entry to be
    // selected as well as present.
    EXPECT_EQ(TextOf(channels), L"Gray");
    // Lets pending messages, painting among them, be handled before the picture is taken.
    harness.Pump(300ms);
    harness.Screenshot("twain_mono_panels.bmp");
}

}  // namespace
