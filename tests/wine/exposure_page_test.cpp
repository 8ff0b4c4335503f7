// The exposure page in a property frame under Wine: a filter over a
// scripted camera, the page made through the server's class factory, and
// the user's clicks, slider moves and typed values reaching the camera.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "dshow/pages/exposure_controls.h"
#include "dshow/pages/exposure_histogram_camera.h"
#include "dshow/pages/page_messages.h"
#include "tests/wine/page_host.h"
#include "vandrelcam.h"

namespace vandrel::testing {
namespace {

using namespace vandrel::pages::exposure_ids;
using pages::test::ExposureHistogramCamera;

// The filter is made late, by Open or by the test itself, so that the camera can be scripted
// first. Being declared after the camera and before the host, it outlives the page and is gone
// before the camera.
struct ExposurePageTest : ::testing::Test {
    ExposureHistogramCamera camera;
    std::unique_ptr<ScriptedFilter> filter;
    PageHost host{L"vandrelfilter_sim.dll"};

    void Open() {
        filter = std::make_unique<ScriptedFilter>(camera);
        ASSERT_TRUE(filter->Open());
        ASSERT_EQ(host.Create("CExposurePropertyPage"), S_OK);
        ASSERT_EQ(host.Connect(filter->Filter()), S_OK);
        ASSERT_EQ(host.Activate(), S_OK);
        // From here on the log holds only what follows the opening. What opening itself did must
        // be judged by the camera's state.
        camera.calls.clear();
    }
    void MoveSlider(int id, unsigned position) {
        // Setting the position sends no notice to the page, so the scroll message follows by hand,
        // as in a real drag.
        SendMessageW(host.Control(id), TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
        host.Scroll(id, WM_HSCROLL, TB_THUMBPOSITION, static_cast<WORD>(position));
    }
    unsigned SliderMin(int id) {
        return static_cast<unsigned>(SendMessageW(host.Control(id), TBM_GETRANGEMIN, 0, 0));
    }
    // IsWindowVisible also asks whether all parents are visible, so a true answer needs the dialog
    // itself to be shown.
    bool Visible(int id) { return IsWindowVisible(host.Control(id)) != FALSE; }
};

TEST_F(ExposurePageTest, OpeningKeepsAutoExposureModeTwoAndLocksByPolicy) {
    camera.autoMode = 2;
    camera.options[VANDRELCAM_OPTION_AUTOEXP_POLICY] = 2;
    Open();
    host.Pump();
    EXPECT_TRUE(host.Checked(kAutoBox));
    // The value covers the opening, whose calls are no longer in the log; the count below covers
    // the messages pumped since.
    EXPECT_EQ(camera.autoMode, 2);
    EXPECT_EQ(camera.Count("put_AutoExpoEnable 0"), 0u);
    // Policy 2 moves only the gain: the time stays the user's.
    EXPECT_TRUE(host.Enabled(kTimeSlider));
    EXPECT_TRUE(host.Enabled(kTimeButton));
    EXPECT_FALSE(host.Enabled(kGainSlider));
    EXPECT_EQ(host.Text(kTimeButton), L"10.000ms");
    // The slider runs over 2000 positions, not over microseconds, so the page has to convert
    // between the two.
    EXPECT_EQ(SendMessageW(host.Control(kTimeSlider), TBM_GETRANGEMAX, 0, 0), 2000);
    host.Screenshot("exposure_page.bmp");
}

TEST_F(ExposurePageTest, ControlsWriteTheCameraAtOnce) {
    Open();
    MoveSlider(kTimeSlider, SliderMin(kTimeSlider));
    EXPECT_EQ(camera.expoTime, camera.timeMin);  // the lowest position is exactly the minimum
    EXPECT_EQ(host.Text(kTimeButton), L"0.100ms");
    // The top position must give exactly the maximum, with no rounding short of it.
    MoveSlider(kTimeSlider, 2000);
    EXPECT_EQ(camera.expoTime, camera.timeMax);
    // Gain is in hundredths: 250 is shown as 2.50.
    MoveSlider(kGainSlider, 250);
    EXPECT_EQ(camera.gain, 250);
    EXPECT_EQ(host.Text(kGainLabel), L"2.50");
    MoveSlider(kTargetSlider, 200);
    EXPECT_EQ(camera.target, 200);
    EXPECT_EQ(host.Text(kTargetLabel), L"200");

    host.Click(kAutoBox);
    EXPECT_EQ(camera.autoMode, 1);
    EXPECT_FALSE(host.Enabled(kTimeSlider));  // the preset policy 1 moves both
    EXPECT_FALSE(host.Enabled(kGainSlider));

    host.Click(kDefaultsButton);
    EXPECT_EQ(camera.target, 120);
    EXPECT_EQ(camera.expoTime, camera.timeDefault);
    EXPECT_EQ(camera.gain, camera.gainDefault);
    EXPECT_EQ(camera.autoMode, 1);  // defaults leave auto exposure alone
    // The controls have written already, so Apply only has to succeed.
    EXPECT_EQ(host.Apply(), S_OK);
}

TEST_F(ExposurePageTest, FollowsTheCameraAndStopsWhenDeactivated) {
    Open();
    // The page registers its callback while it is activated. The test calls it directly below, so
    // a null one must stop here.
    ASSERT_NE(camera.expoCallback, nullptr);
    camera.expoTime = 33000;
    camera.target = 90;
    camera.expoCallback(camera.expoContext);
    host.Pump();
    EXPECT_EQ(host.Text(kTimeButton), L"33.000ms");
    EXPECT_EQ(host.Text(kTargetLabel), L"90");
    EXPECT_EQ(host.Deactivate(), S_OK);
    // The page must take its callback back, or the camera could go on calling a page that has no
    // dialog.
    EXPECT_EQ(camera.calls.back(), "put_ExpoCallback off");
}

TEST_F(ExposurePageTest, AModelWithoutGainHidesTheGainRow) {
    // Equal limits leave nothing to adjust, and that is how the page knows a model without gain.
    camera.gainMin = camera.gainMax = 100;
    Open();
    EXPECT_FALSE(Visible(kGainSlider));
    EXPECT_FALSE(Visible(kGainLabel));
    EXPECT_FALSE(Visible(kGainCaption));
    EXPECT_TRUE(Visible(kTimeSlider));
}

// Open can't be used here because it asserts that the connection succeeds. The camera's own error
// code must come through unchanged.
TEST_F(ExposurePageTest, ConnectionFailsWithTheRangeError) {
    camera.rangeResult = E_UNEXPECTED;
    filter = std::make_unique<ScriptedFilter>(camera);
    ASSERT_EQ(host.Create("CExposurePropertyPage"), S_OK);
    EXPECT_EQ(host.Connect(filter->Filter()), E_UNEXPECTED);
}

// A modal dialog of the page, driven from inside its own message loop.
struct ModalScript {
    const wchar_t* caption;
    // A plain function pointer, so the scripts are lambdas without captures and pass their
    // findings on through globals.
    void (*act)(HWND dialog);
    static ModalScript* current;
    // A timer procedure gets no pointer of its own, so the script is reached through the static
    // member. Until the dialog exists the timer just tries again.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
        const HWND dialog = FindWindowW(L"#32770", current->caption);
        if (!dialog) return;
        // Stopped before the script runs: a script may open a further box with its own message
        // loop, and another tick there would start the script again.
        KillTimer(nullptr, timer);
        current->act(dialog);
    }
};
ModalScript* ModalScript::current = nullptr;

// The timer is set first because the command returns only after the dialog has closed. With no
// window given, its ticks are dispatched by whichever message loop the thread is running, here the
// dialog's.
void RunModal(ModalScript& script, PageHost& host, int button) {
    ModalScript::current = &script;
    SetTimer(nullptr, 0, 20, &ModalScript::Tick);
    host.Command(button, BN_CLICKED);
}

TEST_F(ExposurePageTest, TypedTimeIsWrittenOnOk) {
    Open();
    ModalScript script{L"Exposure Time", [](HWND dialog) {
                           SetDlgItemTextW(dialog, kTimeEdit, L"12.5");
                           SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                       }};
    RunModal(script, host, kTimeButton);
    // Typed in milliseconds and written in microseconds: 12.5 becomes 12500.
    EXPECT_EQ(camera.expoTime, 12500u);
    EXPECT_EQ(host.Text(kTimeButton), L"12.500ms");
}

// The error box's text, read and the box closed from its own message loop.
std::wstring g_errorText;
bool g_stayedOpen = false;
void CALLBACK CloseErrorBox(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND box = FindWindowW(L"#32770", L"Error");
    if (!box) return;
    KillTimer(nullptr, timer);
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's text
    g_errorText = text;
    // Posted, so this callback returns before the box's own loop handles the click and ends.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(ExposurePageTest, ARefusedTimeIsReportedAndTheDialogStays) {
    Open();
    const uint32_t before = camera.expoTime;
    ModalScript script{L"Exposure Time", [](HWND dialog) {
                           SetDlgItemTextW(dialog, kTimeEdit, L"0.05");  // below 100 µs
                           // Set before OK is sent, since that call doesn't return while the error
                           // box is open.
                           SetTimer(nullptr, 0, 20, &CloseErrorBox);
                           SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                           // Still open after the box: its edit has the focus.
                           g_stayedOpen =
                               IsWindow(dialog) && GetFocus() == GetDlgItem(dialog, kTimeEdit);
                           // The refused dialog is still open and has to be closed here, or
                           // RunModal would never return.
                           SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                       }};
    g_errorText.clear();
    RunModal(script, host, kTimeButton);
    EXPECT_EQ(g_errorText, L"The exposure time is out of range.");
    EXPECT_TRUE(g_stayedOpen);
    EXPECT_EQ(camera.expoTime, before);
    // An unchanged value alone would not reveal the old time being written again; the log does.
    EXPECT_EQ(camera.Count("put_ExpoTime " + std::to_string(before)), 0u);
}

TEST_F(ExposurePageTest, AutoExposureOptionsAreWrittenOnOk) {
    Open();
    ModalScript script{L"Auto Exposure", [](HWND dialog) {
                           SetDlgItemInt(dialog, kMaxTimeEdit, 200, FALSE);
                           // CB_SETCURSEL sends no selection notice, so the policy must be read
                           // from the list when OK is pressed.
                           SendDlgItemMessageW(dialog, kPolicyList, CB_SETCURSEL, 2, 0);
                           SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                       }};
    RunModal(script, host, kOptionsButton);
    // The limit is typed in milliseconds: 200 becomes 200000 microseconds.
    EXPECT_EQ(camera.maxAutoTime, 200000u);
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_AUTOEXP_POLICY], 2);
    // The script never touches this field, so it must come out as 5.
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_AUTOEXP_THRESHOLD], 5);
}

}  // namespace
}  // namespace vandrel::testing
