// The cooling, status, correction, tuning and preset panels of the data
// source's simulated-USB variant on the library's real camera (a cooled
// model), and the preset management dialog's export and import on that
// camera's presets.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "api/camera/camera_interfaces.h"
#include "tests/wine/twain_panel_harness.h"
#include "tests/wine/window_screenshot.h"
#include "twain/panels/panel_files.h"
#include "twain/panels/preset_records.h"
#include "twain/win32/panels/preset_page.h"
#include "win/utf16.h"

namespace {

using vandrel::ICam;
using vandrel::testing::SaveScreenshot;
using vandrel::testing::TwainPanelHarness;
namespace twain = vandrel::twain;

// Panel numbers are the keys the harness takes in SetExpanded, Panel and Notify; the other numbers
// in these tests are control ids inside a panel.
constexpr int kCoolPanel = 128, kStatusPanel = 1553, kFfcPanel = 1565, kUsmPanel = 1579,
              kDefectPanel = 135;
// Several of these options pack more than one value, so the tests mask them: the low byte for the
// first, the low 16 bits for the second.
constexpr uint32_t kOptionFfc = 0x1B, kOptionSharpening = 0x1E, kOptionDynamicDefect = 0x56;
// Sent after a text is put in an edit field, since setting the text alone does not commit it to
// the camera.
constexpr UINT kMsgPanelEnter = WM_APP + 3;

// Sends the panel the notification a button would send, and returns when the panel has handled it.
// The button itself is bypassed: a check box does not change its mark, and a disabled button would
// still be obeyed, so tests check the enabled state separately.
void Click(HWND panel, int id) {
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

void Slide(HWND panel, int id, int position) {
    const HWND slider = GetDlgItem(panel, id);
    // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that follows is
    // what makes the panel read the new position. The slider's handle in lParam tells the panel
    // which slider moved.
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(panel, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
}

std::wstring TextOf(HWND panel, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(panel, id, text, 256);
    return text;
}

// A failed read is reported with the option's id but does not stop the test; the caller then
// compares against 0.
int32_t Option(ICam& camera, uint32_t id) {
    int32_t value = 0;
    EXPECT_GE(camera.get_Option(id, &value), 0) << id;
    return value;
}

class SensorAndCorrectionPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(harness.Start()) << harness.failure();
        camera = harness.Camera();
        ASSERT_NE(camera, nullptr);
        // The smallest preview keeps the frame events few.
        const HRESULT sizes = camera->get_ResolutionNumber();
        // Sizes are picked by index, so with three of them this asks for index 2. A count of one,
        // or a negative error code, leaves the size alone.
        if (sizes > 1) camera->put_eSize(static_cast<uint32_t>(sizes - 1));
    }
    TwainPanelHarness harness{L"Model22:pattern"};
    // Borrowed from the harness and not released here. Each test gets a new fixture, and so its
    // own harness and camera pointer.
    ICam* camera = nullptr;
};

TEST_F(SensorAndCorrectionPanels, CoolingPanelShowsAndWritesTheCooler) {
    harness.SetExpanded(kCoolPanel, true);
    const HWND panel = harness.Panel(kCoolPanel);
    ASSERT_NE(panel, nullptr);
    // The panels hear of the opened camera by a posted code.
    EXPECT_TRUE(harness.PumpUntil([&] { return IsWindowEnabled(GetDlgItem(panel, 1036)) != 0; }));
    int32_t on = 0;
    ASSERT_GE(camera->get_TEC(&on), 0);
    // The cooler may start either way, so the expected radio button follows the camera's own
    // answer: 1036 for on, 1038 for off.
    EXPECT_EQ(IsDlgButtonChecked(panel, on ? 1036 : 1038), BST_CHECKED);

    Click(panel, 1036);
    ASSERT_GE(camera->get_TEC(&on), 0);
    EXPECT_EQ(on, 1);
    SetDlgItemTextW(panel, 1041, L"-5.5");
    SendMessageW(panel, kMsgPanelEnter, 0, 0);
    int32_t target = 0;
    ASSERT_GE(camera->get_TECTarget(&target), 0);
    // The camera counts in tenths of a degree, so the typed -5.5 must come back as -55.
    EXPECT_EQ(target, -55);

    const int fanMax = camera->get_FanMaxSpeed();
    // With a maximum of 0 the slider would have nowhere to go and the comparison below would prove
    // nothing.
    ASSERT_GT(fanMax, 0);
    Slide(panel, 1445, fanMax);
    uint16_t fan = 0;
    ASSERT_GE(camera->get_Fan(&fan), 0);
    EXPECT_EQ(fan, fanMax);

    // A tick of the status panel's timer fills its lines (sent here: the
    // camera's frame events keep the queue from running dry, and a window
    // timer only fires on an empty queue).
    harness.SetExpanded(kStatusPanel, true);
    const HWND status = harness.Panel(kStatusPanel);
    // At least one frame must have been counted before the tick, so that the status lines have
    // something to show.
    ASSERT_TRUE(harness.PumpUntil([&] {
        uint32_t total = 0;
        return camera->get_FrameRate(nullptr, nullptr, &total) >= 0 && total > 0;
    }));
    SendMessageW(status, WM_TIMER, 1, 0);
    // rfind with position 0 matches only at the start, so this checks the label and leaves the
    // changing number after it free.
    EXPECT_EQ(TextOf(status, 1453).rfind(L"Total Frames: ", 0), 0u);
    EXPECT_EQ(TextOf(status, 1182).rfind(L"Current Temperature: ", 0), 0u);
    harness.Pump(std::chrono::milliseconds(300));
    harness.Screenshot("twain_sensor_panels.bmp");
}

// Follows the flat field option's low byte through its states: after a capture it is 2, data
// present but correction off, and with the box checked it becomes 1. Sharpening and the defect
// option are then written from their own panels.
TEST_F(SensorAndCorrectionPanels, CorrectionAndTuningPanelsWriteTheCamera) {
    harness.SetExpanded(kFfcPanel, true);
    harness.SetExpanded(kUsmPanel, true);
    harness.SetExpanded(kDefectPanel, true);
    const HWND ffc = harness.Panel(kFfcPanel);
    ASSERT_NE(ffc, nullptr);
    harness.Notify(kFfcPanel, 7);
    // No correction data yet: nothing to enable or export.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(ffc, 1102)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(ffc, 1131)));
    // Two characters at most; the capture asks the camera for that many frames.
    SetDlgItemTextW(ffc, 1041, L"3");
    Click(ffc, 1092);
    // The capture finishes only as frames arrive, so the option is polled while messages run. Code
    // 7 is sent again on each round so that the panel's controls follow the camera before they are
    // checked below.
    EXPECT_TRUE(harness.PumpUntil([&] {
        harness.Notify(kFfcPanel, 7);
        return (Option(*camera, kOptionFfc) & 0xff) == 2;
    })) << std::hex
        << Option(*camera, kOptionFfc);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ffc, 1102)));
    EXPECT_EQ(IsDlgButtonChecked(ffc, 1102), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ffc, 1131)));
    Click(ffc, 1102);  // not checked by the click message alone
    EXPECT_EQ(Option(*camera, kOptionFfc) & 0xff, 2);
    // Sets the mark first, as a real click on the box would, because the panel's handler reads the
    // mark to decide between on and off.
    CheckDlgButton(ffc, 1102, BST_CHECKED);
    Click(ffc, 1102);
    EXPECT_EQ(Option(*camera, kOptionFfc) & 0xff, 1);

    const HWND usm = harness.Panel(kUsmPanel);
    Slide(usm, 1445, 250);
    EXPECT_EQ(Option(*camera, kOptionSharpening) & 0xffff, 250);
    EXPECT_EQ(TextOf(usm, 1552), L"250");

    const HWND defect = harness.Panel(kDefectPanel);
    Click(defect, 1101);
    // 0xD0064 holds 13 in the high word and 100 in the low word; the label below shows the 13 as
    // 1.3.
    EXPECT_EQ(Option(*camera, kOptionDynamicDefect), 0xD0064);
    EXPECT_EQ(TextOf(defect, 1453), L"1.3");
    harness.Pump(std::chrono::milliseconds(300));
    harness.Screenshot("twain_correction_panels.bmp");
}

// The preset files the management dialog asks for: always the one path.
class FixedFiles final : public twain::PanelFileDialogs {
  public:
    explicit FixedFiles(vandrel::win::WideString path) : path_(std::move(path)) {}
    // Ignores the question and never returns an empty optional, so the dialog always sees a chosen
    // file and never a cancelled one.
    std::optional<vandrel::win::WideString> AskOpen(const twain::PanelFileQuestion&) override {
        return path_;
    }
    std::optional<vandrel::win::WideString> AskSave(const twain::PanelFileQuestion&) override {
        return path_;
    }

  private:
    vandrel::win::WideString path_;
};

// Steps run by a timer inside the dialog's own message loop.
struct Script {
    twain::CPresetManagementDlg* dialog = nullptr;
    std::function<void(HWND)> steps;
    bool ran = false;
};
// A timer without a window passes its callback no data of the caller's, so the running script is
// reached through this pointer. It is set only while RunDialog runs, which allows one scripted
// dialog at a time.
Script* gScript = nullptr;

void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND window = gScript->dialog->m_hWnd;
    // Until the dialog is created and visible the timer is left alive, so the next tick tries
    // again.
    if (!window || !IsWindowVisible(window) || gScript->ran) return;
    // The timer is stopped and the flag set before the steps run, because a step may open a nested
    // message loop in which further ticks would start the script a second time.
    KillTimer(nullptr, timer);
    gScript->ran = true;
    gScript->steps(window);
}

// Runs the dialog modally and returns its result. The steps must end by closing the dialog, since
// DoModal does not return before that; this is also why the script can live on the stack.
INT_PTR RunDialog(twain::CPresetManagementDlg& dialog, std::function<void(HWND)> steps,
                  HWND owner) {
    Script script{&dialog, std::move(steps)};
    gScript = &script;
    // Must be armed before DoModal, which blocks; the dialog's own loop then delivers the ticks.
    SetTimer(nullptr, 0, 50, &RunScript);
    const INT_PTR result = dialog.DoModal(owner);
    gScript = nullptr;
    EXPECT_TRUE(script.ran);
    return result;
}

int Rows(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, 1005, LVM_GETITEMCOUNT, 0, 0));
}

void SelectRow(HWND dialog, int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    // Index -1 addresses every row, so this clears the whole selection first; the second message
    // then leaves exactly one row selected.
    SendDlgItemMessageW(dialog, 1005, LVM_SETITEMSTATE, WPARAM(-1),
                        reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED;
    SendDlgItemMessageW(dialog, 1005, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&state));
}

// Reads the names back from the camera's store rather than from the dialog's list, so it shows
// what was really written.
std::vector<std::wstring> CameraNames(vandrel::IPreset& presets) {
    std::vector<std::wstring> names;
    for (const auto& record : twain::ReadPresetTable(presets))
        names.push_back(vandrel::pages::PresetRecordName(record));
    return names;
}

TEST_F(SensorAndCorrectionPanels, ManagementDialogExportsAndImportsAPresetFile) {
    vandrel::IPreset* presets = twain::PresetsOf(*camera);
    ASSERT_NE(presets, nullptr);
    // An empty table clears the presets the camera already has, so the row counts below start from
    // nothing.
    ASSERT_GE(presets->put_PresetTable(nullptr, 0), 0);
    ASSERT_GE(presets->SavePreset("day"), 0);
    ASSERT_GE(presets->SavePreset("night"), 0);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "vandrel_panels.pgt";
    // A file left by an earlier run would make the later check for the exported file pass without
    // an export.
    std::filesystem::remove(file);
    FixedFiles files(vandrel::win::WidenUtf8(file.string()));

    // Cancel after a removal: the camera keeps its list.
    twain::CPresetManagementDlg cancelled(*presets, files);
    RunDialog(
        cancelled,
        [](HWND dialog) {
            EXPECT_EQ(Rows(dialog), 2);
            SelectRow(dialog, 0);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1120)));  // Up on the first row
            Click(dialog, 1124);
            EXPECT_EQ(Rows(dialog), 1);
            Click(dialog, IDCANCEL);
        },
        harness.Dialog());
    EXPECT_EQ(CameraNames(*presets), (std::vector<std::wstring>{L"day", L"night"}));

    // Export, remove both, import the file again, move the second up, OK.
    twain::CPresetManagementDlg managed(*presets, files);
    const INT_PTR result = RunDialog(
        managed,
        [&](HWND dialog) {
            Click(dialog, 1119);
            EXPECT_TRUE(std::filesystem::exists(file));
            for (int i = 0; i < 2; ++i) {
                // Row 0 both times: once "day" is removed, "night" has moved up into its place.
                SelectRow(dialog, 0);
                Click(dialog, 1124);
            }
            EXPECT_EQ(Rows(dialog), 0);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1119)));
            Click(dialog, 1118);
            EXPECT_EQ(Rows(dialog), 2);
            SelectRow(dialog, 1);
            Click(dialog, 1120);
            // The steps run inside a timer callback, so the dialog's loop cannot paint in the
            // meantime; this paints at once for the picture.
            RedrawWindow(dialog, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            SaveScreenshot(dialog, "twain_preset_management.bmp");
            Click(dialog, IDOK);
        },
        harness.Dialog());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(CameraNames(*presets), (std::vector<std::wstring>{L"night", L"day"}));
    std::filesystem::remove(file);
}

// Presets whose store refuses every new list.
class RefusingPresets final : public vandrel::IPreset {
  public:
    HRESULT QueryInterface(const vandrel::Iid&, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the count is a constant and Release never destroys
    // anything.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 2; }
    HRESULT get_PresetCount() override { return 1; }
    HRESULT get_PresetName(char name[128]) override {
        strcpy(name, "CAM100");
        return S_OK;
    }
    HRESULT get_Preset(uint32_t, uint8_t record[376]) override {
        // The whole record is zeroed first, so everything after the name at its start is defined
        // and the name is terminated.
        memset(record, 0, 376);
        strcpy(reinterpret_cast<char*>(record), "day");
        return S_OK;
    }
    HRESULT SavePreset(const char*) override { return S_OK; }
    HRESULT LoadPreset(int32_t) override { return S_OK; }
    HRESULT UpdatePreset(uint32_t) override { return S_OK; }
    // The comma counts the attempt and then yields the failure, so the test can tell that OK tried
    // to store exactly once.
    HRESULT put_PresetTable(const uint8_t*, uint32_t) override { return ++stores, E_FAIL; }
    int stores = 0;
};

bool gErrorShown = false;

// Closes the message box titled "Error" once it is up.
void CALLBACK DismissError(HWND, UINT, UINT_PTR timer, DWORD) {
    // #32770 is the system's dialog class, which message boxes share, so the title is needed to
    // tell them apart.
    const HWND box = FindWindowW(L"#32770", L"Error");
    if (!box) return;
    KillTimer(nullptr, timer);
    gErrorShown = true;
    SendMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(PresetManagementDialog, ARefusedListShowsTheErrorAndKeepsTheDialogOpen) {
    RefusingPresets presets;
    FixedFiles files(vandrel::win::WidenUtf8("unused.pgt"));
    twain::CPresetManagementDlg dialog(presets, files);
    gErrorShown = false;
    const INT_PTR result = RunDialog(
        dialog,
        [&](HWND window) {
            // Armed before the click because OK does not return while the error box is up. The
            // box's own message loop runs this timer, which closes it and lets Click return.
            SetTimer(nullptr, 0, 50, &DismissError);
            Click(window, IDOK);
            EXPECT_TRUE(gErrorShown);
            EXPECT_EQ(presets.stores, 1);
            EXPECT_TRUE(IsWindowVisible(window)) << "still open after the refusal";
            Click(window, IDCANCEL);
        },
        nullptr);
    EXPECT_EQ(result, IDCANCEL);
}

// Types a name into the name dialog once it is up and presses OK.
const wchar_t* gTypedName = nullptr;
// Keeps ticking until the name dialog exists, then fills it and presses OK from inside that
// dialog's own message loop.
void CALLBACK TypeName(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowW(L"#32770", L"Name");
    if (!dialog) return;
    KillTimer(nullptr, timer);
    SetDlgItemTextW(dialog, 1041, gTypedName);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

int ComboCount(HWND panel) {
    return static_cast<int>(SendDlgItemMessageW(panel, 1452, CB_GETCOUNT, 0, 0));
}

void Choose(HWND panel, int entry) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE below must be sent by hand for
    // the panel to update its buttons.
    SendDlgItemMessageW(panel, 1452, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(1452, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, 1452)));
}

TEST_F(SensorAndCorrectionPanels, PresetPanelSavesLoadsAndOverwrites) {
    vandrel::IPreset* presets = twain::PresetsOf(*camera);
    ASSERT_NE(presets, nullptr);
    ASSERT_GE(presets->put_PresetTable(nullptr, 0), 0);
    constexpr int kPresetPanel = 1085;
    harness.SetExpanded(kPresetPanel, true);
    const HWND panel = harness.Panel(kPresetPanel);
    harness.Notify(kPresetPanel, 5);
    // Only the factory settings, which cannot be overwritten.
    EXPECT_EQ(ComboCount(panel), 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1117)));

    // The spaces around the name must be gone when it is stored: the camera is expected to list
    // plain "dusk".
    gTypedName = L"  dusk  ";
    SetTimer(nullptr, 0, 50, &TypeName);
    Click(panel, 1112);
    EXPECT_EQ(CameraNames(*presets), (std::vector<std::wstring>{L"dusk"}));
    EXPECT_EQ(ComboCount(panel), 2);

    Choose(panel, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1117)));
    Click(panel, 1117);
    // Overwriting entry 1 replaces the preset in place: the count stays 1 instead of growing to 2.
    EXPECT_EQ(presets->get_PresetCount(), 1);
    Choose(panel, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1117)));
    Click(panel, 1114);  // the factory settings
    EXPECT_NE(harness.Camera(), nullptr);
    // The other panels out of the way, so that the picture shows this one.
    for (int other : {145, kCoolPanel, kStatusPanel, kFfcPanel, kUsmPanel, kDefectPanel})
        harness.SetExpanded(other, false);
    harness.SetExpanded(kPresetPanel, true);
    harness.Pump(std::chrono::milliseconds(300));
    harness.Screenshot("twain_preset_panel.bmp");
}

}  // namespace
