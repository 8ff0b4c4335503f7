/*
 * Carries out the dialog seam's calls through Win32, turning opaque window handles into HWND and
 * RECT into the seam's own rectangle. The main dialog is modeless, so its messages depend on the
 * caller's loop passing them to TakeDialogMessage.
 */
#if defined(_WIN32)
#include "twain/win32/win32_dialog_windows.h"

#include "twain/win32/resource_ids.h"

namespace vandrel::twain {
namespace {

HWND Native(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

WindowRect FromRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

WindowHandle Win32DialogWindows::CreateMainDialog(WindowHandle owner) {
    return reinterpret_cast<WindowHandle>(::CreateDialogParamW(
        module_, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), Native(owner), procedure_, 0));
}

void Win32DialogWindows::Destroy(WindowHandle window) {
    ::DestroyWindow(Native(window));
}

bool Win32DialogWindows::TakeDialogMessage(WindowHandle dialog, const void* message) {
    // True means the message has already been processed and must not be translated or dispatched
    // again.
    return ::IsDialogMessageW(Native(dialog), const_cast<MSG*>(static_cast<const MSG*>(message)));
}

bool Win32DialogWindows::IsVisible(WindowHandle window) {
    // IsWindowVisible also needs every ancestor to be visible, whereas the style test below looks
    // at the window's own bits.
    return window && ::IsWindowVisible(Native(window));
}

bool Win32DialogWindows::IsShownAndNotMinimized(WindowHandle window) {
    const LONG style = ::GetWindowLongW(Native(window), GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_MINIMIZE);
}

WindowRect Win32DialogWindows::Rect(WindowHandle window) {
    // Zeroed first, so a failed call yields an empty rectangle.
    RECT r{};
    ::GetWindowRect(Native(window), &r);
    return FromRect(r);
}

WindowRect Win32DialogWindows::WorkArea() {
    // This is the primary monitor's area without the taskbar, whichever monitor the dialog is on.
    RECT r{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return FromRect(r);
}

void Win32DialogWindows::Move(WindowHandle window, int32_t left, int32_t top) {
    ::SetWindowPos(Native(window), nullptr, left, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogWindows::Show(WindowHandle window) {
    ::ShowWindow(Native(window), SW_SHOW);
}

}  // namespace vandrel::twain
#endif
