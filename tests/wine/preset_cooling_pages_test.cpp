// The preset, cooling and advanced pages as a property frame shows them:
// made by the server DLL, connected to a filter over a scripted camera,
// activated under Xvfb and used as a person would. Each control reaches the
// camera; a preset file is exported and imported again through the file
// dialogs.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "dshow/fakes/one_resolution_camera.h"
#include "dshow/pages/page_messages.h"
#include "pages/preset_cooling_camera.h"
#include "tests/wine/page_host.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

using testing::PageHost;
using testing::ScriptedFilter;

// The page camera with the one resolution a filter needs to open.
class WineCamera final : public dshow::test::OneResolutionCamera<dshow::test::PresetCoolingCamera> {
  public:
    HRESULT get_MaxFrameRate(uint32_t) override { return 30; }
    HRESULT get_MonoMode() override { return 0; }
    HRESULT get_MaxBitDepth() override { return 8; }
};

// Answers the next modal dialog titled `title` on this thread: `text` into
// its control `id` (0: the control with the focus), then OK.
struct ModalAnswer {
    std::wstring title, text;
    int id = 0;
    bool answered = false;
};
// A global, because a timer callback gets no pointer of the caller's.
ModalAnswer g_answer;

// Runs inside the modal dialog's own message loop while the click that opened it is still waiting.
// Until the dialog is visible it returns and tries again at the next tick.
void CALLBACK AnswerModal(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowW(L"#32770", g_answer.title.c_str());
    if (!dialog || !IsWindowVisible(dialog)) return;
    // With id 0, or an id the dialog does not have, the two known ids of the file dialogs' name
    // field are tried in turn.
    HWND target = g_answer.id ? GetDlgItem(dialog, g_answer.id) : nullptr;
    // The file dialogs' name field.
    if (!target) target = GetDlgItem(dialog, 0x480);
    if (!target) target = GetDlgItem(dialog, 0x47c);
    SetWindowTextW(target, g_answer.text.c_str());
    // Posted, so that this callback finishes before the dialog handles OK and closes.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    g_answer.answered = true;
    // A timer without a window is known only by the id that the system gave it, which arrives here
    // as a parameter.
    KillTimer(nullptr, timer);
}

// Clicks `button` of the page, whose handler opens the modal dialog.
void ClickAnswering(PageHost& host, int button, const wchar_t* title, const std::wstring& text,
                    int id = 0) {
    // Resets `answered`, so a success left from an earlier dialog cannot pass for this one. The
    // timer has to be set before the click, because the click does not return until the modal
    // dialog is closed.
    g_answer = {title, text, id, false};
    SetTimer(nullptr, 0, 100, &AnswerModal);
    host.Click(button);
    host.Pump();
}

std::wstring ScratchPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    // A file left by an earlier run is removed, so that finding one later proves that the export
    // wrote it. GetTempPathW ends the directory with a backslash, so the name is simply appended.
    DeleteFileW(path.c_str());
    return path;
}

void SetSlider(PageHost& host, int id, int position) {
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a user's drag
    // would cause is sent after it. The position is set first for handlers that read it from the
    // slider.
    SendMessageW(host.Control(id), TBM_SETPOS, TRUE, position);
    host.Scroll(id, WM_HSCROLL, TB_THUMBPOSITION, static_cast<WORD>(position));
}

struct PageFixture : ::testing::Test {
    // Tests set the camera's options before calling this, so that the page finds them when it
    // fills its controls.
    void Open(const char* pageClass) {
        ASSERT_TRUE(filter.Open());
        ASSERT_EQ(host.Create(pageClass), S_OK);
        ASSERT_EQ(host.Connect(filter.Filter()), S_OK);
        ASSERT_EQ(host.Activate(), S_OK);
    }
    // The order matters: members are destroyed from the last to the first, so the host lets go of
    // the filter before the filter lets go of the camera.
    WineCamera camera;
    ScriptedFilter filter{camera};
    PageHost host;
};

TEST_F(PageFixture, CoolingPageStagesTheTargetAndDrivesCoolerAndFan) {
    camera.options[VANDRELCAM_OPTION_HEAT_MAX] = 4;
    camera.options[VANDRELCAM_OPTION_HEAT] = 1;
    camera.options[VANDRELCAM_OPTION_TEC_VOLTAGE_MAX] = 800;
    camera.options[VANDRELCAM_OPTION_TEC_VOLTAGE] = 400;
    Open("CCoolingPropertyPage");
    EXPECT_TRUE(host.Checked(1036));
    EXPECT_TRUE(host.Enabled(1044));
    EXPECT_EQ(host.Text(1044), L"-10.0");
    EXPECT_EQ(host.Text(1450), L"Current Temperature: -12.3");
    // The voltage is shown as a share of its maximum: 400 of 800 gives 50.0.
    EXPECT_EQ(host.Text(1454), L"Cooling Power: 50.0");
    host.Screenshot("cooling_page.bmp");

    // Typing marks the page dirty; Enter writes the target, the frame's OK stays untouched.
    SetWindowTextW(host.Control(1044), L"-50");
    host.Pump();
    EXPECT_EQ(host.Page()->IsPageDirty(), S_OK);
    host.Key(1044, VK_RETURN);
    // The page takes degrees and the camera tenths of a degree: -50 becomes -500.
    EXPECT_EQ(camera.targetWrites, (std::vector<int32_t>{-500}));
    EXPECT_EQ(host.FrameOkCount(), 0);
    SetWindowTextW(host.Control(1044), L"-20");
    // No Enter this time: Apply alone writes the staged -20 as -200, and the earlier target is not
    // written again.
    EXPECT_EQ(host.Apply(), S_OK);
    EXPECT_EQ(camera.targetWrites, (std::vector<int32_t>{-500, -200}));

    // Stopping the fan stops the cooler; the page shows it.
    SetSlider(host, 1445, 0);
    EXPECT_EQ(camera.fanWrites, (std::vector<uint16_t>{0}));
    EXPECT_TRUE(host.Checked(1038));
    EXPECT_FALSE(host.Enabled(1044));
    host.Click(1036);
    // The list holds only this 1, so stopping the fan above recorded no cooler write of its own.
    EXPECT_EQ(camera.tecWrites, (std::vector<int32_t>{1}));
    SetSlider(host, 1444, 3);
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_HEAT], 3);
}

TEST_F(PageFixture, CoolingPageWithoutACoolerWritesNoTarget) {
    camera.hasCooler = false;
    Open("CCoolingPropertyPage");
    EXPECT_FALSE(host.Enabled(1036));
    EXPECT_FALSE(host.Enabled(1038));
    EXPECT_FALSE(host.Enabled(1044));
    EXPECT_TRUE(host.Text(1044).empty());
    EXPECT_FALSE(host.Enabled(1444));  // no heating level
    // The target field is empty and disabled; Apply must still succeed, and write nothing.
    EXPECT_EQ(host.Apply(), S_OK);
    EXPECT_TRUE(camera.targetWrites.empty());
}

TEST_F(PageFixture, AdvancedPageWritesConversionGainSharpnessAndDefects) {
    camera.modelFlags = 1ULL << 26;  // high and low conversion gain only
    camera.options[VANDRELCAM_OPTION_CG] = 0;
    camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = 0;
    // Two values share the option. The low 16 bits, 0x64, are the 100 shown in control 1352; the 2
    // above them is a separate setting.
    camera.options[VANDRELCAM_OPTION_SHARPENING] = 0x20064;
    camera.options[VANDRELCAM_OPTION_DENOISE] = 50;
    // Split the same way: the upper part 0xD is 13, shown in tenths as 1.3, and the lower part
    // 0x64 is 100, shown in hundredths as 1.00.
    camera.options[VANDRELCAM_OPTION_DYNAMIC_DEFECT] = 0xD0064;
    Open("CAdvancedPropertyPage");
    EXPECT_TRUE(host.Checked(1035));
    EXPECT_FALSE(host.Enabled(1036));
    EXPECT_EQ(host.Text(1352), L"100");
    EXPECT_EQ(host.Text(1450), L"1.3");
    EXPECT_EQ(host.Text(1454), L"1.00");
    host.Screenshot("advanced_page.bmp");

    host.Click(1034);
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_CG], 1);
    SetSlider(host, 1445, 300);
    // 300 is 0x12C. Only the low half changes, and the 2 in the upper half has to survive the
    // write.
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_SHARPENING], 0x2012C);
    SetSlider(host, 1355, 25);
    // 25 is 0x19 and goes into the upper half, while the lower 0x64 stays; the label then reads
    // 2.5.
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_DYNAMIC_DEFECT], 0x190064);
    EXPECT_EQ(host.Text(1450), L"2.5");
    host.Click(1001);
    // The button sets both halves at once: 0xA, which is 10, above and 0 below, hence the label
    // 0.00.
    EXPECT_EQ(camera.options[VANDRELCAM_OPTION_DYNAMIC_DEFECT], 0xA0000);
    EXPECT_EQ(host.Text(1454), L"0.00");

    // The HDR pixel format greys the conversion gain once the page hears of it.
    camera.options[VANDRELCAM_OPTION_PIXEL_FORMAT] = VANDRELCAM_PIXELFORMAT_HDR12HL;
    // The option was changed behind the page's back, so nothing greys until this message is
    // delivered by the pump.
    PostMessageW(host.Dialog(), pages::PageMsgFormatChanged, 0, 0);
    host.Pump();
    EXPECT_FALSE(host.Enabled(1034));
    EXPECT_FALSE(host.Enabled(1035));
}

TEST_F(PageFixture, AdvancedPageWithoutConversionGainNeverWritesIt) {
    camera.options[VANDRELCAM_OPTION_CG] = 1;
    Open("CAdvancedPropertyPage");
    for (int id : {1034, 1035, 1036}) EXPECT_FALSE(host.Enabled(id)) << id;
    // The buttons are disabled, but Command reaches the dialog all the same, so this checks that
    // the page's handler itself refuses to write.
    host.Command(1034, BN_CLICKED);
    host.Command(1036, BN_CLICKED);
    EXPECT_TRUE(camera.optionWrites.empty());
}

int ListRows(PageHost& host) {
    return static_cast<int>(ListView_GetItemCount(host.Control(1005)));
}

std::wstring CellText(PageHost& host, int row, int column) {
    wchar_t text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    // The row goes in wParam and the column in the item; the control copies the text into the
    // buffer given, at most 127 characters and the terminator.
    SendMessageW(host.Control(1005), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

void SelectRow(PageHost& host, int row) {
    // A user's click both selects and focuses a row, so both states are set.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    ListView_SetItemState(host.Control(1005), row, both, both);
    host.Pump();
}

TEST_F(PageFixture, PresetPageOrdersLoadsAndRoundTripsAFile) {
    camera.presets = {dshow::test::PresetCoolingCamera::Record("Night", 1),
                      dshow::test::PresetCoolingCamera::Record("Day", 2)};
    Open("CPresetPropertyPage");
    // Two presets and the factory settings, which take row 0; preset n of the camera's list,
    // counted from 0, is in row n + 1.
    ASSERT_EQ(ListRows(host), 3);
    EXPECT_FALSE(host.Enabled(1113));  // nothing selected
    EXPECT_TRUE(host.Enabled(1117));
    // Row 2 is "Day", the second preset; moving it up swaps it with "Night".
    SelectRow(host, 2);
    EXPECT_TRUE(host.Enabled(1118));
    host.Screenshot("preset_page.bmp");

    host.Click(1118);  // Up
    EXPECT_EQ(camera.Names(), (std::vector<std::string>{"Day", "Night"}));
    SelectRow(host, 0);
    host.Click(1113);  // Load the factory settings
    // The camera's index is the row less one, so the factory row 0 loads -1.
    EXPECT_EQ(camera.loads, (std::vector<int32_t>{-1}));

    ClickAnswering(host, 1112, L"Name", L"Dawn", 1044);
    EXPECT_TRUE(g_answer.answered);
    EXPECT_EQ(camera.Names(), (std::vector<std::string>{"Day", "Night", "Dawn"}));
    EXPECT_EQ(ListRows(host), 4);
    // The first column counts from 1, so row 3 shows 4.
    EXPECT_EQ(CellText(host, 3, 0), L"4");
    EXPECT_EQ(CellText(host, 0, 1), L"Factory Settings");

    SelectRow(host, 3);
    ClickAnswering(host, 1120, L"Name", L"Dämmerung", 1044);
    // The page's text is UTF-16 and the camera's names are UTF-8: the one character ä becomes the
    // two bytes C3 A4.
    EXPECT_EQ(camera.Names(), (std::vector<std::string>{"Day", "Night", "D\xc3\xa4mmerung"}));
    EXPECT_EQ(CellText(host, 3, 1), L"Dämmerung");

    const std::wstring path = ScratchPath(L"vandrel_presets.pgt");
    ClickAnswering(host, 1117, L"Export", path);
    ASSERT_TRUE(g_answer.answered);
    ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // With the camera emptied, the names that return can only come from the file.
    camera.presets.clear();
    ClickAnswering(host, 1116, L"Import", path);
    ASSERT_TRUE(g_answer.answered);
    EXPECT_EQ(camera.Names(), (std::vector<std::string>{"Day", "Night", "D\xc3\xa4mmerung"}));
    EXPECT_EQ(ListRows(host), 4);
    DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace vandrel
