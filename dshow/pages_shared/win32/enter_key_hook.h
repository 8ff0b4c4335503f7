#pragma once
// The Enter-key hook of a page's or panel's edit field: Enter sends the
// hook's message to the page instead of reaching the frame's default
// button.
#include <windows.h>

namespace vandrel::pages {

// One per hooked edit field, a member of the page: it must outlive the edit.
struct EnterKeyHook {
    HWND target = nullptr;  // the page dialog
    UINT message = 0;       // set by the page before subclassing
    WNDPROC previous = nullptr;
};

// Attaches `hook` to `edit` (window property) and replaces the edit's
// window procedure; the message already set in `hook` is kept.
void SubclassEnterKey(EnterKeyHook& hook, HWND target, HWND edit);

}  // namespace vandrel::pages
