// The image panels of the data source on the library's real camera over the
// simulated USB bus: each family refreshes from the camera and writes to it
// (exposure with its two dialogs, colour and white balance, pixel format),
// and the histogram panel's callbacks follow its visibility. One screenshot
// per family, beside the program.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "api/camera/camera_interfaces.h"
#include "dshow/pages_shared/expo_slider.h"
#include "tests/wine/twain_panel_harness.h"
#include "twain/panels/panel_messages.h"

namespace {

using vandrel::ICam;
using vandrel::testing::MessageCounter;
using vandrel::testing::TwainPanelHarness;
using namespace std::chrono_literals;

// The slider's own position, asked from the control and not from the camera, so it shows what the
// panel has displayed.
int SliderPosition(HWND slider) {
    return static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
}

// A window's caption or a control's text. The buffer holds 255 characters and the terminator; a
// longer text is cut, and a null or textless window gives an empty string.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The first of these panels whose header is on view, expanded.
int ExpandFirstShown(TwainPanelHarness& harness, std::initializer_list<int> dialogs) {
    // The order of the list is the order of preference. Focus collapses the other panels first and
    // returns false if this one does not end up expanded, so the loop moves on to the next
    // candidate.
    for (const int dialog : dialogs)
        if (harness.Focus(dialog)) return dialog;
    // 0 stands for none of them; the callers assert on it before using the number as a panel.
    return 0;
}

// The tests share one harness and one open camera, because starting the source and waiting for its
// camera is slow. Camera settings therefore carry over from test to test, and a new test has to
// set the values it depends on instead of expecting defaults.
class ImagePanels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Owned by the suite: created once before the first test and deleted in TearDownTestSuite,
        // whose destructor call closes the source.
        harness_ = new TwainPanelHarness(L"Model09:pattern");
        ASSERT_TRUE(harness_->Start()) << harness_->failure();
    }
    static void TearDownTestSuite() {
        delete harness_;
        harness_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so camera() can dereference the
    // pointer without a check of its own.
    void SetUp() override { ASSERT_NE(harness_->Camera(), nullptr); }
    TwainPanelHarness& harness() { return *harness_; }
    ICam& camera() { return *harness_->Camera(); }

    static TwainPanelHarness* harness_;
};
TwainPanelHarness* ImagePanels::harness_ = nullptr;

TEST_F(ImagePanels, ExposureRefreshesAndWritesTheCamera) {
    const int panel = ExpandFirstShown(harness(), {125, 1583});
    ASSERT_NE(panel, 0) << "an exposure panel is shown";
    uint32_t timeMin = 0, timeMax = 0, timeDefault = 0;
    ASSERT_EQ(camera().get_ExpTimeRange(&timeMin, &timeMax, &timeDefault), S_OK);

    // Auto exposure off by the check box; the time slider is the user's.
    if (IsDlgButtonChecked(harness().Panel(panel), 1046) != BST_CHECKED)
        harness().Click(panel, 1046);
    // The box is checked by now, whatever it was at the start, so this click is a real change to
    // unchecked. A box that began unchecked gets two clicks, one that began checked gets one.
    harness().Click(panel, 1046);
    // Starts at -1 so that the 0 expected below has to come from the camera and not from the
    // variable's first value.
    int32_t autoOn = -1;
    ASSERT_EQ(camera().get_AutoExpoEnable(&autoOn), S_OK);
    EXPECT_EQ(autoOn, 0);
    EXPECT_TRUE(IsWindowEnabled(harness().Control(panel, 1051)));
    EXPECT_FALSE(IsWindowEnabled(harness().Control(panel, 1048))) << "target only under auto";

    // The slider's ends write the range's ends exactly.
    const vandrel::pages::ExpoSliderRange range =
        vandrel::pages::ExpoSliderRangeOf(timeMin, timeMax);
    // The limits must match the shared page code's range for the same camera times; the two slides
    // below rely on them as end positions.
    HWND slider = harness().Control(panel, 1051);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), static_cast<LRESULT>(range.lo));
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), static_cast<LRESULT>(range.hi));
    uint32_t time = 0;
    harness().Slide(panel, 1051, static_cast<int>(range.hi));
    ASSERT_EQ(camera().get_ExpoTime(&time), S_OK);
    EXPECT_EQ(time, timeMax);
    harness().Slide(panel, 1051, static_cast<int>(range.lo));
    ASSERT_EQ(camera().get_ExpoTime(&time), S_OK);
    EXPECT_EQ(time, timeMin);

    // A change on the camera shows on code 7.
    ASSERT_EQ(camera().put_ExpoTime(20000), S_OK);
    // Both values go straight to the camera, past the panel, so its sliders are stale until the
    // notification makes it read again. The notification is sent, not posted, so the checks can
    // follow at once.
    ASSERT_EQ(camera().put_AutoExpoTarget(150), S_OK);
    harness().Notify(panel, vandrel::twain::kCodeReread);
    // The slider does not hold microseconds; the expected position comes from the same conversion
    // the pages use, with this camera's own limits.
    EXPECT_EQ(SliderPosition(slider),
              static_cast<int>(vandrel::pages::ExpoTimeToSlider(20000, timeMin, timeMax)));
    EXPECT_EQ(SliderPosition(harness().Control(panel, 1048)), 150);
    EXPECT_EQ(TextOf(harness().Control(panel, 1052)), L"150");
    // The label is compared with the time the camera reports as real, which need not equal the
    // 20000 requested. A real time of 20000 µs would have to read "20.000ms".
    uint32_t real = 0;
    ASSERT_EQ(camera().get_RealExpoTime(&real), S_OK);
    wchar_t shown[32];
    swprintf(shown, 32, L"%.3fms", real / 1000.0);
    EXPECT_EQ(TextOf(harness().Control(panel, 1054)), shown);

    // Defaults: target 120 and the default time; auto exposure unchanged.
    harness().Click(panel, 1006);
    uint16_t target = 0;
    ASSERT_EQ(camera().get_AutoExpoTarget(&target), S_OK);
    EXPECT_EQ(target, 120);
    ASSERT_EQ(camera().get_ExpoTime(&time), S_OK);
    EXPECT_EQ(time, timeDefault);
    ASSERT_EQ(camera().get_AutoExpoEnable(&autoOn), S_OK);
    EXPECT_EQ(autoOn, 0);
    harness().Pump(300ms);
    harness().Screenshot("twain_exposure_panel.bmp");
}

TEST_F(ImagePanels, TheExposureTimeDialogWritesTheTypedTime) {
    const int panel = ExpandFirstShown(harness(), {125, 1583});
    ASSERT_NE(panel, 0);
    uint32_t timeMin = 0, timeMax = 0, timeDefault = 0;
    ASSERT_EQ(camera().get_ExpTimeRange(&timeMin, &timeMax, &timeDefault), S_OK);
    const uint32_t wanted = timeMin + 1500;  // whole µs within the range
    wchar_t typed[32];
    // The dialog takes milliseconds. Three decimals keep every microsecond: with a minimum of 100,
    // wanted is 1600 and the typed text "1.600", which must come back as exactly 1600.
    swprintf(typed, 32, L"%.3f", wanted / 1000.0);
    // The click does not return while the dialog is open. The second function runs from inside the
    // dialog's message loop, and its OK command is what closes the dialog and lets the test go on.
    const bool shown = harness().WithModal(
        L"Exposure Time", [&] { harness().Click(panel, 1054); },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, 1041, typed);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    ASSERT_TRUE(shown);
    uint32_t time = 0;
    ASSERT_EQ(camera().get_ExpoTime(&time), S_OK);
    EXPECT_EQ(time, wanted);
}

TEST_F(ImagePanels, TheAutoExposureDialogWritesOnOkAndRemembersThePercent) {
    const int panel = ExpandFirstShown(harness(), {125, 1583});
    ASSERT_NE(panel, 0);
    // A percent of 0 is peak mode off. Setting it here gives the dialog a known start, whatever an
    // earlier test left behind.
    ASSERT_EQ(camera().put_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 0), S_OK);
    std::wstring percentShown;
    bool disableShown = false;
    const bool shown = harness().WithModal(
        L"Auto Exposure", [&] { harness().Click(panel, 1092); },
        [&](HWND dialog) {
            // The state on opening is read before the fields are overwritten; the checks on it
            // come after the dialog has closed.
            percentShown = TextOf(GetDlgItem(dialog, 1057));
            disableShown = IsDlgButtonChecked(dialog, 1209) == BST_CHECKED;
            // Milliseconds again: 400 typed here is expected from the camera as 400000 µs below.
            SetDlgItemTextW(dialog, 1041, L"400");
            SetDlgItemTextW(dialog, 1097, L"7");
            CheckRadioButton(dialog, 1221, 1221, 1221);
            // Peak mode has to be switched on again for the typed 30 to reach the camera; with the
            // box left checked the percent would stand for off.
            CheckDlgButton(dialog, 1209, BST_UNCHECKED);
            SetDlgItemTextW(dialog, 1057, L"30");
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(disableShown) << "peak mode off on the camera";
    // Which percent is shown this first time is not fixed by the test, so it is enough that the
    // field is filled although the camera holds 0.
    EXPECT_FALSE(percentShown.empty());
    int32_t percent = 0, threshold = 0;
    ASSERT_EQ(camera().get_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, &percent), S_OK);
    EXPECT_EQ(percent, 30);
    ASSERT_EQ(camera().get_Option(VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, &threshold), S_OK);
    EXPECT_EQ(threshold, 7);
    uint32_t maxTime = 0;
    uint16_t maxGain = 0;
    ASSERT_EQ(camera().get_MaxAutoExpoTimeAGain(&maxTime, &maxGain), S_OK);
    EXPECT_EQ(maxTime, 400000u);

    // Peak mode off again: the remembered 30 is shown, not the camera's 0.
    ASSERT_EQ(camera().put_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 0), S_OK);
    harness().WithModal(
        L"Auto Exposure", [&] { harness().Click(panel, 1092); },
        [&](HWND dialog) {
            percentShown = TextOf(GetDlgItem(dialog, 1057));
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    EXPECT_EQ(percentShown, L"30");
    ASSERT_EQ(camera().get_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, &percent), S_OK);
    EXPECT_EQ(percent, 0) << "Cancel writes nothing";
}

TEST_F(ImagePanels, ColourAndWhiteBalanceRefreshAndWrite) {
    ASSERT_TRUE(harness().Focus(129));
    // The gamma slider counts in hundredths of what the label shows: position 150 is gamma 150 on
    // the camera and "1.50" as text.
    harness().Slide(129, 1074, 150);
    int32_t gamma = 0;
    ASSERT_EQ(camera().get_Gamma(&gamma), S_OK);
    EXPECT_EQ(gamma, 150);
    EXPECT_EQ(TextOf(harness().Control(129, 1071)), L"1.50");
    // Written behind the panel's back, so the slider can show 40 only if the notification makes
    // the panel read the camera.
    ASSERT_EQ(camera().put_Contrast(40), S_OK);
    harness().Notify(129, vandrel::twain::kCodeReread);
    EXPECT_EQ(SliderPosition(harness().Control(129, 1075)), 40);
    // The defaults button. Both values were moved away first, contrast to 40 and gamma to 150, so
    // finding 0 and 100 proves that the click wrote them.
    harness().Click(129, 1023);
    int32_t contrast = -1;
    ASSERT_EQ(camera().get_Contrast(&contrast), S_OK);
    EXPECT_EQ(contrast, 0);
    ASSERT_EQ(camera().get_Gamma(&gamma), S_OK);
    EXPECT_EQ(gamma, 100);
    EXPECT_EQ(TextOf(harness().Control(129, 1071)), L"1.00");

    // The white balance of the device's mode: temperature and tint, or gains.
    const int balance = [&] {
        // SetExpanded and not Focus: the colour panel stays open, so the screenshot at the end can
        // hold both panels.
        for (const int dialog : {124, 1113})
            if (harness().SetExpanded(dialog, true)) return dialog;
        return 0;
    }();
    ASSERT_NE(balance, 0);
    if (balance == 124) {
        harness().Slide(124, 1062, 5000);
        int32_t temperature = 0, tint = 0;
        ASSERT_EQ(camera().get_TempTint(&temperature, &tint), S_OK);
        EXPECT_EQ(temperature, 5000);
        // Back to the defaults, 6503 and 1000; the temperature was moved to 5000 just before, so
        // the click must have written it.
        harness().Click(124, 1060);
        ASSERT_EQ(camera().get_TempTint(&temperature, &tint), S_OK);
        EXPECT_EQ(temperature, 6503);
        EXPECT_EQ(tint, 1000);
    } else {
        // This slider drives the middle one of the three gains, hence index 1 in the checks.
        harness().Slide(1113, 1077, 30);
        int32_t gains[3] = {};
        ASSERT_EQ(camera().get_WhiteBalanceGain(gains), S_OK);
        EXPECT_EQ(gains[1], 30);
        harness().Click(1113, 1004);
        ASSERT_EQ(camera().get_WhiteBalanceGain(gains), S_OK);
        EXPECT_EQ(gains[1], 0);
    }
    harness().Pump(300ms);
    harness().Screenshot("twain_colour_panels.bmp");
}

TEST_F(ImagePanels, HistogramCallbacksFollowTheVisibility) {
    ASSERT_TRUE(harness().Focus(127));
    // Counts this message with any wParam. It has to be created after Panel can return the window,
    // and it restores the window's procedure when the test ends.
    MessageCounter histograms(harness().Panel(127), 0x8001);
    // Three messages show a continuing stream and not a single one sent on expanding.
    EXPECT_TRUE(harness().PumpUntil([&] { return histograms.count() >= 3; }, 20s))
        << "the pipeline delivers while the panel is shown";
    harness().Pump(500ms);
    harness().Screenshot("twain_histogram_panel.bmp");

    ASSERT_TRUE(harness().SetExpanded(127, false));
    harness().Pump(500ms);  // those already posted arrive
    // The reset comes after the pause, so messages posted before the collapse are not counted
    // against the collapsed panel.
    histograms.Reset();
    harness().Pump(1500ms);
    EXPECT_EQ(histograms.count(), 0) << "collapsed: no callbacks";

    // The count was last reset while collapsed, so one message is enough to show that delivery has
    // resumed.
    ASSERT_TRUE(harness().SetExpanded(127, true));
    EXPECT_TRUE(harness().PumpUntil([&] { return histograms.count() >= 1; }, 20s));
}

TEST_F(ImagePanels, HistogramDisableKeepsTheStoredLevels) {
    ASSERT_TRUE(harness().SetExpanded(127, true));
    harness().Choose(127, 1452, 1);  // Manual
    // Each field is filled first and its message sent afterwards, 0x8003 for the low end and
    // 0x8004 for the high end. Both sends return after the panel has handled them, so the camera
    // can be read straight away.
    SetDlgItemTextW(harness().Panel(127), 1041, L"20");
    SendMessageW(harness().Panel(127), 0x8003, 0, 0);
    SetDlgItemTextW(harness().Panel(127), 1449, L"300");
    SendMessageW(harness().Panel(127), 0x8004, 0, 0);
    // Four entries per end, as the call requires; the test looks at the first one.
    uint16_t low[4] = {}, high[4] = {};
    ASSERT_EQ(camera().get_LevelRange(low, high), S_OK);
    EXPECT_EQ(low[0], 20);
    EXPECT_EQ(high[0], 255) << "300 is bounded to 255";

    harness().Choose(127, 1452, 0);  // Disable: the whole range
    ASSERT_EQ(camera().get_LevelRange(low, high), S_OK);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(high[0], 255);
    EXPECT_FALSE(IsWindowEnabled(harness().Control(127, 1041)));

    harness().Choose(127, 1452, 1);  // Manual again: the stored range returns
    ASSERT_EQ(camera().get_LevelRange(low, high), S_OK);
    // The low end alone tells the stored range from the whole one: the stored high end was bounded
    // to 255, which is also the end of the whole range.
    EXPECT_EQ(low[0], 20);
    EXPECT_TRUE(IsWindowEnabled(harness().Control(127, 1041)));
}

}  // namespace
