/*
 * Routes a control's messages to an owner's handler by replacing its window procedure and finding
 * the record through a window property. The property holds a bare pointer, so the record must stay
 * alive and in place until the control is destroyed.
 */
#include "dshow/pages_shared/win32/control_subclass.h"

namespace vandrel::pages {
namespace {

// The record travels with the control as a window property of this name.
constexpr wchar_t kRecordProperty[] = L"{02B45186-1647-4e16-8E77-A9BA99703F1D}";

}  // namespace

void ControlSubclass::Attach(HWND control, void* owner, Handler handler) {
    if (!control) return;
    owner_ = owner;
    handler_ = handler;
    ::SetPropW(control, kRecordProperty, this);
    // The property is set before this, because Procedure looks it up from its first message.
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
}

LRESULT CALLBACK ControlSubclass::Procedure(HWND control, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* record = static_cast<ControlSubclass*>(::GetPropW(control, kRecordProperty));
    if (!record) return ::DefWindowProcW(control, message, wParam, lParam);
    // The last message a window gets: the hook is undone and the handler is not called.
    if (message == WM_NCDESTROY) {
        ::RemovePropW(control, kRecordProperty);
        ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->previous_));
        return record->CallPrevious(control, message, wParam, lParam);
    }
    return record->handler_(record->owner_, control, message, wParam, lParam);
}

}  // namespace vandrel::pages
