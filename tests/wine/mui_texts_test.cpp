// The localised texts under Wine: the system's XML parser reads every text
// resource of the module, a dialog's texts and a message box are translated,
// and Enter in a hooked edit goes to the page instead of its default button.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <string>

#include "dshow/mui/win32/module_resources.h"
#include "dshow/mui/win32/mui.h"
#include "dshow/pages_shared/win32/enter_key_hook.h"

namespace vandrel::mui {
namespace {

// Checks the translated texts against the real Windows parts they depend on: the XML parser, a
// dialog and a message box. The English table is loaded first and supplies the identifiers, and
// each other language is laid over a copy of it. The dialog test then translates a live dialog and
// sends Enter through the dialog's key handling. The message box blocks its caller, so a hook and
// a timer read and close it from inside its own loop.
constexpr int kDialog = 200;
constexpr int kEdit = 1044;
constexpr UINT kEnterMessage = 1034;

class ComApartment {
  public:
    // The apartment belongs to the thread, so each test declares this object first and it is left
    // last, after the objects that may use COM.
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

struct LanguageCase {
    const char* name;
    const wchar_t* exposure;
};

TEST(MuiWine, ParserReadsEveryLanguageResource) {
    ComApartment com;
    ModuleResources resources;
    MuiTextTable english;
    ASSERT_TRUE(resources.Load("EN", MuiMode::add, english));
    ASSERT_EQ(english.entries().size(), 190u);
    EXPECT_EQ(english.entries().at(L"colorand").english, L"&Color");
    // find() returns a position, so 25 checks the text's start as well as the decoded quotation
    // marks; a missing phrase would give npos.
    EXPECT_EQ(english.entries().at(L"dfctip").english.find(L"push the \"Capture\" button"), 25u);
    const LanguageCase cases[] = {
        {"BG", L"Експозиция"},  {"CA", L"Exposició"},   {"DE", L"Belichtung"},
        {"ES", L"Exposición"},  {"FR", L"Exposition"},  {"HANS", L"曝光"},
        {"HANT", L"曝光"},      {"HU", L"Expozíció"},   {"ID", L"Pencahayaan"},
        {"IT", L"Esposizione"}, {"JA", L"露出"},        {"KO", L"노출"},
        {"MS", L"Dedahan"},     {"PL", L"Ekspozycja"},  {"PT", L"Exposição"},
        {"RU", L"Экспозиция"},  {"TH", L"การเปิดรับแสง"}, {"TR", L"Pozlama"},
        {"UK", L"Експозиція"},
    };
    for (const LanguageCase& c : cases) {
        // A fresh copy of the English table for each language, so that translations from the
        // previous round are not counted.
        MuiTextTable table = english;
        ASSERT_TRUE(resources.Load(c.name, MuiMode::overlay, table)) << c.name;
        std::size_t translated = 0;
        for (const auto& [id, entry] : table.entries()) translated += !entry.translation.empty();
        // A language may be incomplete: 48 of the 190 entries are enough, and the rest keep an
        // empty translation.
        EXPECT_GE(translated, 48u) << c.name;
        EXPECT_EQ(table.entries().size(), 190u) << c.name << ": foreign identifiers ignored";
        EXPECT_EQ(table.entries().at(L"exposure").translation, c.exposure) << c.name;
    }
    MuiTextTable table = english;
    EXPECT_FALSE(resources.Load("CS", MuiMode::overlay, table)) << "no resource";
}

// Reads at most 255 characters and gives an empty string when the control has no text or does not
// exist.
std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// The page side of the Enter-key test: counts the hook's message and the
// default button's command.
struct DialogCalls {
    int enter = 0;
    int ok = 0;
};

INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer arrives only with WM_INITDIALOG, so it is stored before it is read back.
    // Messages sent earlier, such as WM_SETFONT, find null and are left to the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* calls = reinterpret_cast<DialogCalls*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (calls == nullptr) return FALSE;
    if (message == kEnterMessage) ++calls->enter;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) ++calls->ok;
    return message == WM_INITDIALOG;
}

TEST(MuiWine, DialogTextsTranslatedAndEnterGoesToThePage) {
    ComApartment com;
    DialogCalls calls;
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDialog), nullptr,
                                     RecordingDialog, reinterpret_cast<LPARAM>(&calls));
    ASSERT_NE(dialog, nullptr);
    // 1031 selects German here, as the expected texts show.
    MuiTranslateDialog(dialog, 1031);
    ASSERT_TRUE(MuiActive());
    EXPECT_EQ(ControlText(dialog, 101), L"Belichtungszeit:");
    EXPECT_EQ(ControlText(dialog, 102), L"Speichern...");
    EXPECT_EQ(ControlText(dialog, 103), L"Verwaltung...");
    EXPECT_EQ(ControlText(dialog, 104), L"Unknown");
    EXPECT_EQ(ControlText(dialog, 105), L"Verstärkung:");
    EXPECT_EQ(ControlText(dialog, IDOK), L"OK");
    MuiTranslateWindow(dialog);
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    EXPECT_STREQ(caption, L"Belichtung");
    // Another language id is passed, yet the answer is still German, because the language is
    // settled by the first use.
    EXPECT_STREQ(MuiLookup(L"Error", 2052), L"Fehler") << "the first language stays";

    // The hook is a local that the subclassed edit relies on, so it must outlive the edit;
    // DestroyWindow at the end of the test sees to that.
    pages::EnterKeyHook hook;
    hook.message = kEnterMessage;
    HWND edit = GetDlgItem(dialog, kEdit);
    pages::SubclassEnterKey(hook, dialog, edit);
    EXPECT_EQ(hook.target, dialog);
    // With this flag the dialog manager leaves Enter to the edit instead of turning it into a
    // press of the default button.
    EXPECT_NE(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
    SetFocus(edit);
    MSG enter = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // The same order as a modeless dialog's message loop: the dialog manager sees the key first,
    // and only what it declines is dispatched here.
    if (!IsDialogMessageW(dialog, &enter)) DispatchMessageW(&enter);
    EXPECT_EQ(calls.enter, 1);
    EXPECT_EQ(calls.ok, 0) << "the default button was not pressed";
    SendMessageW(edit, WM_CHAR, L'7', 0);
    EXPECT_EQ(ControlText(dialog, kEdit), L"7") << "other keys reach the edit";
    DestroyWindow(dialog);
}

// The texts of the message boxes the thread shows, read and closed from the
// box's own message loop.
struct ShownBox {
    std::wstring caption;
    std::wstring text;
};
// A hook procedure and a timer procedure take no pointer of the caller's, so the result is reached
// through globals. Null means that no box is expected.
ShownBox* g_shownBox = nullptr;
HHOOK g_boxHook = nullptr;

BOOL CALLBACK ReadBoxText(HWND child, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Static") != 0) return TRUE;
    // Larger than the 4,095 characters expected at most, so a cut seen by the test was not made by
    // this buffer.
    wchar_t text[8192] = {};
    GetWindowTextW(child, text, 8192);
    // A box with an icon has a second static control without text, which must not overwrite the
    // message.
    if (text[0] != 0) g_shownBox->text = text;
    return TRUE;
}

// Runs from the box's own message loop, once it is set up.
void CALLBACK ReadAndCloseBox(HWND box, UINT, UINT_PTR timer, DWORD) {
    // The timer would fire again every 10 ms, so it is stopped before the box is read.
    KillTimer(box, timer);
    wchar_t caption[256] = {};
    GetWindowTextW(box, caption, 256);
    g_shownBox->caption = caption;
    EnumChildWindows(box, ReadBoxText, 0);
    // Posted rather than sent, so this procedure returns before the box closes; IDOK then becomes
    // the box's result.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK CloseBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_shownBox != nullptr) {
        // At HCBT_ACTIVATE the box is only about to become active, so reading waits for a timer
        // that its own message loop delivers. wParam is the box's window.
        SetTimer(reinterpret_cast<HWND>(wParam), 1, 10, ReadAndCloseBox);
    }
    return CallNextHookEx(g_boxHook, code, wParam, lParam);
}

TEST(MuiWine, MessageBoxTranslatesFormatsAndCaption) {
    ComApartment com;
    MuiInit(1031);
    ShownBox shown;
    g_shownBox = &shown;
    // Installed for this thread only, and before the first box, since that call does not return
    // until something closes the box.
    g_boxHook = SetWindowsHookExW(WH_CBT, CloseBoxHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_boxHook, nullptr);
    // The format is looked up before the numbers go in: 1.5 and 20.0 fill the German text as
    // "[1.5, 20.0]". Without a caption, this error box is titled "Fehler".
    EXPECT_EQ(MuiMessageBox(0, nullptr, L"The input value is out of range [%.1f, %.1f].", nullptr,
                            MB_OK | MB_ICONERROR, 1.5, 20.0),
              IDOK);
    EXPECT_EQ(shown.caption, L"Fehler");
    EXPECT_EQ(shown.text, L"Der Eingabewert liegt außerhalb des Bereichs [1.5, 20.0].");
    const std::wstring longText(6000, L'x');
    MuiMessageBox(0, nullptr, L"%ls", L"Camera", MB_OK, longText.c_str());
    EXPECT_EQ(shown.caption, L"Kamera");
    EXPECT_EQ(shown.text, std::wstring(4095, L'x')) << "cut at 4,095 characters";
    // The hook goes before the pointer is cleared and before the local it points to disappears.
    UnhookWindowsHookEx(g_boxHook);
    g_shownBox = nullptr;
}

}  // namespace
}  // namespace vandrel::mui
