#include "dshow/pages/win32/page_broadcast.h"

namespace vandrel::pages {
namespace {

BOOL CALLBACK PostTo(HWND window, LPARAM message) {
    ::PostMessageW(window, static_cast<UINT>(message), 0, 0);
    return TRUE;
}

}  // namespace

void BroadcastToPages(HWND dialog, UINT message) {
    HWND parent = ::GetParent(dialog);
    HWND frame = parent ? ::GetParent(parent) : nullptr;
    // Enumerating the children of no window would reach every top-level
    // window of the desktop.
    if (!frame) {
        ::PostMessageW(dialog, message, 0, 0);
        return;
    }
    ::EnumChildWindows(frame, &PostTo, static_cast<LPARAM>(message));
}

}  // namespace vandrel::pages
