/*
 * Carries out the control view's calls as Win32 messages to the child controls of one window. Each
 * call looks its control up by id again, so no child handle is kept. Range and position calls
 * first ask for the control's window class, since up-down controls and trackbars answer to
 * different messages.
 */
#if defined(_WIN32)
#include "twain/win32/panels/dialog_control_view.h"

#include <commctrl.h>

#include "dshow/mui/win32/mui.h"

namespace vandrel::twain {
namespace {

// The comparison ignores case, as window class names do. If the name can't be read it stays empty,
// and the control is handled as a trackbar.
bool IsUpDown(HWND control) {
    wchar_t name[64] = {};
    ::GetClassNameW(control, name, 64);
    return ::lstrcmpiW(name, UPDOWN_CLASSW) == 0;
}

}  // namespace

void DialogControlView::Check(int id, bool checked) {
    ::CheckDlgButton(window_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool DialogControlView::IsChecked(int id) const {
    // The third, indeterminate state of a check box reads as false.
    return ::IsDlgButtonChecked(window_, id) == BST_CHECKED;
}

void DialogControlView::Enable(int id, bool enable) {
    ::EnableWindow(Item(id), enable);
}

void DialogControlView::SetText(int id, const std::wstring& text) {
    ::SetDlgItemTextW(window_, id, text.c_str());
}

std::wstring DialogControlView::Text(int id) const {
    // Holds 255 characters and the terminator; longer text is cut there.
    wchar_t text[256] = {};
    ::GetDlgItemTextW(window_, id, text, 256);
    return text;
}

// Trackbar ranges may exceed 16 bits, so each end goes on its own.
void DialogControlView::SetRange(int id, int low, int high) {
    const HWND control = Item(id);
    // An up-down takes both ends in one message. The trackbar gets two, and the first passes FALSE
    // so that it redraws once, after the second end is set.
    if (IsUpDown(control)) {
        ::SendMessageW(control, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
        return;
    }
    ::SendMessageW(control, TBM_SETRANGEMIN, FALSE, low);
    ::SendMessageW(control, TBM_SETRANGEMAX, TRUE, high);
}

void DialogControlView::SetPosition(int id, int position) {
    const HWND control = Item(id);
    if (IsUpDown(control))
        ::SendMessageW(control, UDM_SETPOS32, 0, position);
    else
        ::SendMessageW(control, TBM_SETPOS, TRUE, position);
}

int DialogControlView::Position(int id) const {
    const HWND control = Item(id);
    if (IsUpDown(control)) return static_cast<int>(::SendMessageW(control, UDM_GETPOS32, 0, 0));
    return static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
}

void DialogControlView::Focus(int id) {
    ::SetFocus(Item(id));
}

// With no callback, the ticks reach the window as WM_TIMER carrying this id. Starting an id that
// is already running replaces that timer.
void DialogControlView::StartTimer(int id, unsigned milliseconds) {
    ::SetTimer(window_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
}

std::wstring DialogControlView::Translate(const wchar_t* english) const {
    return mui::MuiLookup(english, 0);
}

void DialogControlView::ShowMessage(const std::wstring& text, MessageIcon icon) {
    ::MessageBoxW(window_, text.c_str(), mui::MuiLookup(L"Error", 0),
                  MB_OK | (icon == MessageIcon::kWarning ? MB_ICONWARNING : MB_ICONERROR));
}

}  // namespace vandrel::twain
#endif
