/*
 * Replaces an edit field's window procedure with one that finds its hook through a window property
 * on each message and lets EnterKeyRule choose between the page and the edit's previous procedure.
 */
#include "dshow/pages_shared/win32/enter_key_hook.h"

#include "dshow/pages_shared/enter_key_rule.h"

namespace vandrel::pages {
namespace {

constexpr wchar_t kHookProperty[] = L"{0DC45DC8-27AD-4415-BB1B-8749A159A200}";

LRESULT CALLBACK EnterKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* hook = static_cast<EnterKeyHook*>(GetPropW(edit, kHookProperty));
    if (hook == nullptr) return 0;
    switch (EnterKeyRule(message, wParam)) {
        case EnterKeyAction::sendToTarget:
            SendMessageW(hook->target, hook->message, 0, 0);
            return 0;
        case EnterKeyAction::wantAllKeys:
            // The edit's own answer is kept and the code added to it, so its other flags survive.
            return CallWindowProcW(hook->previous, edit, message, wParam, lParam) |
                   kWantAllKeysCode;
        case EnterKeyAction::passOn:
            break;
    }
    const WNDPROC previous = hook->previous;
    // A window's properties must go before it does.
    if (message == WM_NCDESTROY) RemovePropW(edit, kHookProperty);
    return CallWindowProcW(previous, edit, message, wParam, lParam);
}

}  // namespace

void SubclassEnterKey(EnterKeyHook& hook, HWND target, HWND edit) {
    hook.target = target;
    // Set before the procedure is replaced, because EnterKeyProc answers 0 to a message that finds
    // no property.
    SetPropW(edit, kHookProperty, &hook);
    hook.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EnterKeyProc)));
}

}  // namespace vandrel::pages
