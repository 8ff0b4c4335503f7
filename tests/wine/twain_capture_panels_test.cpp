// The Misc, Global and capture-mode panels and the stepped frame rate on a
// simulated colour camera with a stepped speed (Model09), through the data
// source's own dialog: each panel shows what the library's camera object
// holds, and a click changes the camera.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"
#include "tests/wine/twain_panel_reading.h"
#include "vandrelcam.h"

namespace {

using namespace vandrel::testing;

// Code 5 gives a panel its first fill once the camera is open. Code 7 makes it read the camera
// again, which the tests need after changing the camera behind the panel's back.
constexpr int kCodeCameraOpened = 5, kCodeReread = 7;
// Dialog numbers of the panels. Control numbers have meaning just within their panel: 1468 and
// 1469 are disabled boxes on Misc but the byte order and white balance boxes on Global.
constexpr int kMisc = 1090, kGlobal = 1580, kSpeed = 126, kMode = 1111, kSample = 1110,
              kFlip = 1109, kHz = 1108;
const wchar_t kSettingsKey[] = L"Software\\Vandrel\\twain";

// A value of the source's settings key; nothing when it is not there.
std::optional<DWORD> Setting(const std::wstring& name) {
    // The type filter refuses anything but a DWORD, so a value of another type counts as not
    // there. An empty result differs from a stored 0, and RestoreSetting depends on that
    // difference.
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Puts a value back as it was before the test.
void RestoreSetting(const std::wstring& name, std::optional<DWORD> value) {
    HKEY key = nullptr;
    // Creates the key when it is missing and opens it otherwise. If that fails the value is left
    // as it is, without failing the test.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    if (value)
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                       sizeof *value);
    else
        RegDeleteValueW(key, name.c_str());
    // Reached on both paths: a value that existed is written back, and one that did not is
    // deleted, so the run leaves no new setting behind.
    RegCloseKey(key);
}

// The part of the path behind the last separator: "C:\\t\\a.exe" gives "a.exe". With no separator
// find_last_of returns npos, and adding 1 wraps it to 0, so the whole string is kept.
std::wstring ProgramFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    return full.substr(full.find_last_of(L"\\/") + 1);
}

// One harness, and so one open camera, serves the whole suite. What a test leaves in the camera is
// what the next one finds, which is why the tests put several values back. A failed start is
// remembered and reported by the SetUp of each test.
class CapturePanels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_ = std::make_unique<TwainPanelHarness>(L"Model09:pattern");
        started_ = harness_->Start();
        if (!started_) failure_ = harness_->failure();
    }
    // Ends the harness with the suite; left in the static pointer, it would be torn down during
    // program exit.
    static void TearDownTestSuite() { harness_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(started_) << failure_;
        camera_ = harness_->Camera();
        ASSERT_NE(camera_, nullptr);
    }

    // The panel's window after the device's opening codes, as shown.
    HWND OpenedPanel(int dialog) {
        const HWND panel = harness_->Panel(dialog);
        // Sent just when the panel exists. A null handle goes back to the caller, who asserts on
        // it.
        if (panel) harness_->Notify(dialog, kCodeCameraOpened);
        return panel;
    }

    static inline std::unique_ptr<TwainPanelHarness> harness_;
    static inline bool started_ = false;
    static inline std::string failure_;
    vandrel::ICam* camera_ = nullptr;
};

TEST_F(CapturePanels, MiscShowsTheCamerasSwitchesAndSendsItsChoices) {
    const HWND misc = OpenedPanel(kMisc);
    ASSERT_NE(misc, nullptr);
    // This model has none of the on/off options: their boxes are off and
    // unchecked; no global reset (one entry, rolling) and no readout modes.
    for (int box : {1102, 1469, 1468}) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(misc, box))) << box;
        EXPECT_FALSE(IsChecked(misc, box)) << box;
    }
    ASSERT_EQ(EntryCount(misc, 1024), 1);
    EXPECT_EQ(EntryText(misc, 1024, 0), L"Rolling Shutter");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(misc, 1025)));
    ASSERT_EQ(EntryCount(misc, 1452), 4) << "a colour camera's demosaicing methods";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(misc, 1452)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(misc, 1086)));

    // "Edge Aware" (item data 4), "Polynomial" (1) and a negative image.
    harness_->Choose(kMisc, 1452, 1);
    harness_->Choose(kMisc, 1086, 1);
    harness_->Click(kMisc, 1467);
    int32_t value = -1;
    ASSERT_EQ(camera_->get_Option(VANDRELCAM_OPTION_DEMOSAIC, &value), S_OK);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(camera_->get_Option(VANDRELCAM_OPTION_CURVE, &value), S_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(camera_->get_Negative(&value), S_OK);
    EXPECT_EQ(value, 1);

    // The camera's values come back after a refresh; "Disable" is entry 2.
    camera_->put_Option(VANDRELCAM_OPTION_CURVE, 0);
    camera_->put_Option(VANDRELCAM_OPTION_DEMOSAIC, 3);
    camera_->put_Negative(0);
    // The puts above went straight to the camera, so the panel still shows the old choices until
    // this code. Positions are not values: curve 0 is entry 2, and method 4 was entry 1 while
    // method 3 is entry 3.
    harness_->Notify(kMisc, kCodeReread);
    EXPECT_EQ(ChosenEntry(misc, 1086), 2);
    EXPECT_EQ(ChosenEntry(misc, 1452), 3);
    EXPECT_FALSE(IsChecked(misc, 1467));
    // The one fixed shutter entry sends nothing and stays.
    harness_->Choose(kMisc, 1024, 0);
    EXPECT_EQ(ChosenEntry(misc, 1024), 0);

    // A named object, so that it lives until the screenshot below has been taken.
    const ExpandedPanels shown(*harness_, {kMisc, kGlobal});
    harness_->Screenshot("twain_misc_global_panels.bmp");
}

TEST_F(CapturePanels, GlobalStoresTheByteOrderForThisHostAndTheWhiteBalanceMode) {
    // The byte order is stored under a name that ends in the host program's file name, such as
    // "BGRa.exe" for a.exe, so each host has its own. "AwbRGB" is one name shared by all hosts.
    const std::wstring byteOrder = L"BGR" + ProgramFileName();
    const auto storedOrder = Setting(byteOrder);
    const auto storedRgb = Setting(L"AwbRGB");
    const HWND global = harness_->Panel(kGlobal);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(global, 1468)));
    EXPECT_EQ(ControlText(global, 1469),
              L"White balance RGB mode (Take effect after reopening the camera)");

    // The settings may start out either way, so the expectations are relative: from unchecked, the
    // first click stores 1 and the second 0.
    const bool wasBgr = IsChecked(global, 1468);
    harness_->Click(kGlobal, 1468);
    // Switched off means a stored 0 and not a missing value; an empty optional would fail the
    // comparison.
    EXPECT_EQ(Setting(byteOrder), std::optional<DWORD>(wasBgr ? 0 : 1));
    harness_->Click(kGlobal, 1468);
    EXPECT_EQ(Setting(byteOrder), std::optional<DWORD>(wasBgr ? 1 : 0));

    const bool wasRgb = IsChecked(global, 1469);
    harness_->Click(kGlobal, 1469);
    EXPECT_EQ(Setting(L"AwbRGB"), std::optional<DWORD>(wasRgb ? 0 : 1));
    // Codes leave the panel as it is.
    harness_->Notify(kGlobal, kCodeCameraOpened);
    // The box was clicked once, so it must still differ from its first state. A panel that
    // reloaded itself on the code could undo the click.
    EXPECT_NE(IsChecked(global, 1469), wasRgb);

    // The checks since the first click are expectations and not assertions, so a failing one does
    // not skip putting the user's settings back.
    RestoreSetting(byteOrder, storedOrder);
    RestoreSetting(L"AwbRGB", storedRgb);
}

TEST_F(CapturePanels, ModeFlipAndAntiFlickerChangeTheCamera) {
    const HWND mode = OpenedPanel(kMode);
    ASSERT_NE(mode, nullptr);
    int32_t value = -1;
    // Each click is followed by a read from the camera object, not from the panel, so a radio that
    // merely looks chosen would not pass.
    harness_->Click(kMode, 1008);
    ASSERT_EQ(camera_->get_Chrome(&value), S_OK);
    EXPECT_EQ(value, 1) << "gray";
    harness_->Click(kMode, 1007);
    ASSERT_EQ(camera_->get_Chrome(&value), S_OK);
    EXPECT_EQ(value, 0) << "colour";
    camera_->put_Chrome(1);
    harness_->Notify(kMode, kCodeReread);
    EXPECT_TRUE(IsChecked(mode, 1008));
    EXPECT_FALSE(IsChecked(mode, 1007));
    // Back to colour, because the camera is shared with the other tests.
    camera_->put_Chrome(0);

    const HWND flip = OpenedPanel(kFlip);
    ASSERT_NE(flip, nullptr);
    harness_->Click(kFlip, 1223);
    ASSERT_EQ(camera_->get_VFlip(&value), S_OK);
    EXPECT_EQ(value, 1);
    harness_->Click(kFlip, 1222);
    ASSERT_EQ(camera_->get_HFlip(&value), S_OK);
    EXPECT_EQ(value, 1);
    // Just the vertical flip is cleared, so the refresh has to show one box off and the other
    // still on; a panel that cleared or kept both would fail.
    camera_->put_VFlip(0);
    harness_->Notify(kFlip, kCodeReread);
    EXPECT_FALSE(IsChecked(flip, 1223));
    EXPECT_TRUE(IsChecked(flip, 1222));
    // The horizontal flip is still on, so this second click turns it off and leaves the image
    // unflipped.
    harness_->Click(kFlip, 1222);

    // 50 Hz is 1, 60 Hz 0, direct current 2.
    const HWND hz = OpenedPanel(kHz);
    ASSERT_NE(hz, nullptr);
    const struct {
        int radio;
        int32_t value;
    } radios[] = {{1043, 1}, {1044, 0}, {1042, 2}};
    for (const auto& radio : radios) {
        harness_->Click(kHz, radio.radio);
        ASSERT_EQ(camera_->get_HZ(&value), S_OK);
        EXPECT_EQ(value, radio.value) << radio.radio;
    }
    // The loop ended on direct current, so 1 is a real change for the panel to pick up. The camera
    // is set to 2 again afterwards.
    camera_->put_HZ(1);
    harness_->Notify(kHz, kCodeReread);
    EXPECT_TRUE(IsChecked(hz, 1043));
    EXPECT_FALSE(IsChecked(hz, 1042));
    camera_->put_HZ(2);

    const ExpandedPanels shown(*harness_, {kMode, kFlip, kHz, kSample});
    harness_->Screenshot("twain_capture_mode_panels.bmp");
}

TEST_F(CapturePanels, SamplingOnACameraWithoutBinOrSkipKeepsItsRadios) {
    const HWND sample = OpenedPanel(kSample);
    ASSERT_NE(sample, nullptr);
    int32_t skip = 0;
    // Failed HRESULTs are negative. The test has a point just when the camera cannot answer, so
    // this is a precondition.
    ASSERT_LT(camera_->get_Mode(&skip), 0) << "this model has no bin or skip";
    // Sets the buttons' look without a click, so nothing is sent to the camera. As the camera has
    // no value to offer, the refresh must leave this choice as it stands.
    CheckRadioButton(sample, 1320, 1321, 1321);
    harness_->Notify(kSample, kCodeReread);
    EXPECT_TRUE(IsChecked(sample, 1321));
    EXPECT_FALSE(IsChecked(sample, 1320));
}

TEST_F(CapturePanels, TheSteppedSpeedSliderSpansTheCamerasSpeeds) {
    const HWND speed = OpenedPanel(kSpeed);
    ASSERT_NE(speed, nullptr);
    // The top speed comes back in the return value itself, so a positive number is the answer and
    // not just a success code.
    const HRESULT maxSpeed = camera_->get_MaxSpeed();
    ASSERT_GT(maxSpeed, 0);
    EXPECT_EQ(SliderMin(speed, 1445), 0);
    EXPECT_EQ(SliderMax(speed, 1445), maxSpeed);
    uint16_t value = 0;
    ASSERT_EQ(camera_->get_Speed(&value), S_OK);
    // Checked before the slider is moved: the opening code alone must have set it to the camera's
    // current speed.
    EXPECT_EQ(SliderPosition(speed, 1445), value);

    harness_->Slide(kSpeed, 1445, 1);
    ASSERT_EQ(camera_->get_Speed(&value), S_OK);
    EXPECT_EQ(value, 1);
    // The upper end is taken from the camera, so the test holds whatever number of speeds the
    // model has.
    harness_->Slide(kSpeed, 1445, maxSpeed);
    ASSERT_EQ(camera_->get_Speed(&value), S_OK);
    EXPECT_EQ(value, maxSpeed);

    const ExpandedPanels shown(*harness_, {kSpeed});
    harness_->Screenshot("twain_speed_panel.bmp");
}

}  // namespace
