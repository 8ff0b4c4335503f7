/*
 * Plays the TWAIN application for a data source loaded into the test's own process. Start loads
 * the manager and the source, opens and enables the source through its entry point and pumps
 * messages until a camera is open; Stop undoes this as far as it got. In between, the tests reach
 * the panels through hooks the source exports and act on them with window messages. Everything
 * runs on the calling thread, so timers and posted messages make progress only while a pump or a
 * modal dialog's loop is running. A message counter can be hooked into a window to observe what
 * arrives there.
 */
#include "tests/wine/twain_panel_harness.h"

#include <commctrl.h>

#include <cstring>
#include <filesystem>

#include "tests/wine/window_screenshot.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"

namespace vandrel::testing {
namespace {

using namespace vandrel::twain;
namespace fs = std::filesystem;

// The folder of the running program, not the working directory: the libraries are loaded from here
// and the screenshots are saved here.
fs::path ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

// The terminator comes from clearing the field first, as only the characters are copied. The text
// must be shorter than the field; its length is not checked.
void SetText(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::strlen(text));
}

// Null if the module has no export of that name; Start checks the results together.
template <class Hook>
Hook Export(HMODULE module, const char* name) {
    return reinterpret_cast<Hook>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// The camera list has to be in the environment before Start loads the source. The identity filled
// in here accompanies each call to the source.
TwainPanelHarness::TwainPanelHarness(const wchar_t* cameras) {
    // The process's environment, which the source's bus reads.
    SetEnvironmentVariableW(L"VANDREL_USBSIM_CAMERAS", cameras);
    application_.Id = 1;
    application_.ProtocolMajor = 2;
    application_.ProtocolMinor = 4;
    application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetText(application_.Manufacturer, "Example Maker");
    SetText(application_.ProductFamily, "Scanning");
    SetText(application_.ProductName, "Panel Host");
}

// The source is closed while its code is still loaded, then unloaded before the manager it calls
// into.
TwainPanelHarness::~TwainPanelHarness() {
    Stop();
    if (source_) FreeLibrary(source_);
    if (dsm_) FreeLibrary(dsm_);
}

// Returns false so that Start can record the step and leave in one statement.
bool TwainPanelHarness::Fail(const char* step) {
    failure_ = step;
    return false;
}

// On failure the steps already taken stay in place; the flags and handles tell the destructor what
// to undo.
bool TwainPanelHarness::Start() {
    // Loaded first and by full path. Once it is in the process, a load by the bare name
    // twaindsm.dll finds this module.
    dsm_ = LoadLibraryW((ProgramFolder() / L"twaindsm.dll").c_str());
    if (!dsm_) return Fail("load twaindsm.dll");
    source_ = LoadLibraryW((ProgramFolder() / L"vandreltwain_usbsim.ds").c_str());
    if (!source_) return Fail("load vandreltwain_usbsim.ds");
    entry_ = Export<DsEntryProc>(source_, "DS_Entry");
    camera_ = Export<TwainUsbSimCameraHook>(source_, "TwainUsbSim_Camera");
    panel_ = Export<TwainUsbSimPanelHook>(source_, "TwainUsbSim_Panel");
    clickHeader_ = Export<TwainUsbSimClickHeaderHook>(source_, "TwainUsbSim_ClickHeader");
    expanded_ = Export<TwainUsbSimExpandedHook>(source_, "TwainUsbSim_Expanded");
    if (!entry_ || !camera_ || !panel_ || !clickHeader_ || !expanded_)
        return Fail("find the source's exports");

    // The source fills in its identity on MSG_GET; the id is added before the same structure is
    // used to open it.
    TW_IDENTITY identity{};
    if (Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) != TWRC_SUCCESS) return Fail("identity");
    identity.Id = 2;  // as the manager assigns it
    if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity) != TWRC_SUCCESS)
        return Fail("open the source");
    // Set only after success, like enabled_ below, so that Stop sends no closing call for a step
    // that failed.
    opened_ = true;
    // Show the interface, not modal, with no parent window. Not being modal lets the test keep
    // control and pump messages itself.
    TW_USERINTERFACE ui{kTrue, kFalse, nullptr};
    if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
        return Fail("show the dialog");
    enabled_ = true;
    // The camera panel lists the cameras and opens the first on a timer.
    if (!PumpUntil([this] { return Camera() != nullptr; }, std::chrono::seconds(120)))
        return Fail("open a camera");
    return true;
}

// The reverse of Start: disable, then close. Clearing the flags makes a second call, such as the
// destructor's after an explicit Stop, do nothing.
void TwainPanelHarness::Stop() {
    if (enabled_) Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr);
    if (opened_) Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    enabled_ = opened_ = false;
}

TW_UINT16 TwainPanelHarness::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return entry_(&application_, dg, dat, msg, data);
}

// The dialog is found as the root window above panel 145, so it is null while that panel does not
// exist.
HWND TwainPanelHarness::Dialog() const {
    const HWND panel = Panel(145);
    return panel ? GetAncestor(panel, GA_ROOT) : nullptr;
}

HWND TwainPanelHarness::Panel(int dialog) const {
    return panel_ ? panel_(dialog) : nullptr;
}

HWND TwainPanelHarness::Control(int dialog, int control) const {
    const HWND panel = Panel(dialog);
    return panel ? GetDlgItem(panel, control) : nullptr;
}

// Null before the hook is found and while no camera is open, which is the condition Start waits
// on.
ICam* TwainPanelHarness::Camera() const {
    return camera_ ? camera_() : nullptr;
}

bool TwainPanelHarness::Expanded(int dialog) const {
    return expanded_ && expanded_(dialog);
}

// A header click toggles, so it is sent only if the state differs. The result is the state read
// afterwards, not the success of the click.
bool TwainPanelHarness::SetExpanded(int dialog, bool expanded) {
    if (Expanded(dialog) == expanded) return true;
    if (!clickHeader_ || !clickHeader_(dialog)) return false;
    // The click's notifications are posted: let them arrive.
    Pump(std::chrono::milliseconds(50));
    return Expanded(dialog) == expanded;
}

bool TwainPanelHarness::Focus(int dialog) {
    // The others are collapsed first and their results ignored; whether the wanted panel opens
    // decides the return value.
    for (const PanelDescription& panel : kPanelCatalogue)
        if (panel.dialog != dialog && Expanded(panel.dialog)) SetExpanded(panel.dialog, false);
    return SetExpanded(dialog, true);
}

void TwainPanelHarness::Notify(int dialog, int code) {
    if (const HWND panel = Panel(dialog)) SendMessageW(panel, kMsgPanelNotify, code, 0);
}

// Sends the panel the command a button would send its parent. The button itself gets no mouse
// input, so its state is changed here by hand, and a disabled control is not refused. A missing
// panel or control makes this a silent no-op.
void TwainPanelHarness::Click(int dialog, int control) {
    const HWND panel = Panel(dialog);
    const HWND button = Control(dialog, control);
    if (!panel || !button) return;
    // A check box or radio button changes its state as a click would.
    const LONG_PTR kind = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    // The state must change before the command is sent, because a handler that asks for it has to
    // see the new one.
    if (kind == BS_AUTOCHECKBOX)
        SendMessageW(
            button, BM_SETCHECK,
            SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
            0);
    if (kind == BS_AUTORADIOBUTTON) CheckRadioButton(panel, control, control, control);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void TwainPanelHarness::Slide(int dialog, int slider, int position) {
    const HWND panel = Panel(dialog);
    const HWND bar = Control(dialog, slider);
    if (!panel || !bar) return;
    SendMessageW(bar, TBM_SETPOS, TRUE, position);
    // Setting the position does not notify the parent, so the scroll message is sent separately.
    // Its high word has 16 bits: position 70000 arrives there as 4464, while the control itself
    // holds the full value.
    SendMessageW(panel, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(bar));
}

void TwainPanelHarness::Choose(int dialog, int list, int index) {
    const HWND panel = Panel(dialog);
    const HWND combo = Control(dialog, list);
    if (!panel || !combo) return;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the panel is told by the command that follows.
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

namespace {

// The modal dialog's watch: a thread timer that looks for the caption.
struct ModalWatch {
    // Compared with the whole window text, so it must match exactly.
    const wchar_t* caption;
    // Points to the caller's function, which outlives the watch because WithModal returns after
    // the dialog is done.
    const std::function<void(HWND)>* act;
    bool seen = false;
};
// Global because a timer procedure receives no pointer of the caller's. It is set only while
// WithModal runs, and it holds one watch, so calls must not be nested.
ModalWatch* g_watch = nullptr;

void CALLBACK WatchForModal(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!g_watch || g_watch->seen) return;
    HWND found = nullptr;
    // Looks through this thread's top-level windows and stops at the first visible one with the
    // caption; a dialog created but not yet shown is left for a later tick.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            if (!IsWindowVisible(window) || std::wstring(text) != g_watch->caption) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found) return;
    // Marked and the timer stopped before acting, since the action may itself dispatch messages
    // and let another tick in.
    g_watch->seen = true;
    KillTimer(nullptr, timer);
    (*g_watch->act)(found);
}

}  // namespace

// The open function is expected to block in the dialog's own loop, which also dispatches the
// timer. The action must close the dialog, or open does not return. The result is false if open
// returned without the caption having been seen.
bool TwainPanelHarness::WithModal(const wchar_t* caption, const std::function<void()>& open,
                                  const std::function<void(HWND)>& act) {
    ModalWatch watch{caption, &act};
    g_watch = &watch;
    // Without a window the system chooses the timer's id, so the returned one is kept for
    // KillTimer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &WatchForModal);
    open();
    // If the dialog was seen, the callback has already stopped the timer.
    if (!watch.seen) KillTimer(nullptr, timer);
    g_watch = nullptr;
    return watch.seen;
}

// Takes the window's procedure over and counts matching messages, sent or posted; no wParam means
// any value matches. A null window leaves the counter at rest. The property name is fixed, so a
// window can carry one counter at a time.
MessageCounter::MessageCounter(HWND window, UINT message, std::optional<WPARAM> wParam)
    : window_(window), message_(message), wParam_(wParam) {
    if (!window_) return;
    // Set before the procedure is replaced, because Procedure finds its counter through this
    // property.
    SetPropW(window_, L"MessageCounter", this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
}

MessageCounter::~MessageCounter() {
    // A window destroyed in the meantime has nothing left to restore.
    if (!window_ || !IsWindow(window_)) return;
    // The old procedure returns before the property goes, so Procedure is not left running without
    // its counter.
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropW(window_, L"MessageCounter");
}

LRESULT CALLBACK MessageCounter::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = static_cast<MessageCounter*>(GetPropW(window, L"MessageCounter"));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Counting does not consume the message; it goes on to the window's previous procedure either
    // way.
    if (message == self->message_ && (!self->wParam_ || *self->wParam_ == wParam)) ++self->count_;
    return CallWindowProcW(self->previous_, window, message, wParam, lParam);
}

void TwainPanelHarness::Pump(std::chrono::milliseconds duration) {
    const ULONGLONG until = GetTickCount64() + duration.count();
    // The extra second keeps the timeout from coming before the condition: for 500 ms the
    // condition holds at 500 and the timeout would come at 1500.
    PumpUntil([until] { return GetTickCount64() >= until; }, duration + std::chrono::seconds(1));
}

// Handles this thread's messages until the condition holds or the time is up. The condition may be
// called after each message, so it should be quick and free of side effects.
bool TwainPanelHarness::PumpUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
    const ULONGLONG deadline = GetTickCount64() + timeout.count();
    for (;;) {
        // A camera's frame events may arrive faster than they are handled:
        // the condition and the deadline are checked between batches, not
        // only once the queue runs dry.
        MSG msg;
        for (int handled = 0; handled < 64 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
             ++handled) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (done()) return true;
            if (GetTickCount64() > deadline) return false;
        }
        // Also covers an empty queue. The condition is asked before the deadline, so one met at
        // the last moment still counts as success.
        if (done()) return true;
        if (GetTickCount64() > deadline) return false;
        // Sleeps until input arrives, but at most 10 ms, so a condition that changes without a
        // message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void TwainPanelHarness::Screenshot(const char* name) const {
    const HWND dialog = Dialog();
    if (!dialog) return;
    // Repaints the dialog and its children before returning, so the picture shows their present
    // state.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveScreenshot(dialog, (ProgramFolder() / name).string().c_str());
}

}  // namespace vandrel::testing
