#pragma once
// A page's own handling of one of its dialog's controls: the control's
// messages reach the page first, whatever the page leaves goes on to the
// control's own procedure, and the control gets that procedure back when it
// is destroyed. One record per control, a member of the page: it must
// outlive the control.
#include <windows.h>

namespace vandrel::pages {

class ControlSubclass {
  public:
    using Handler = LRESULT (*)(void* owner, HWND control, UINT message, WPARAM wParam,
                                LPARAM lParam);

    // From now until `control` is destroyed its messages go to `Method` of
    // `owner` (a later call for a new control replaces the old one).
    template <class Owner, LRESULT (Owner::*Method)(HWND, UINT, WPARAM, LPARAM)>
    void Attach(HWND control, Owner* owner) {
        Attach(control, owner, [](void* self, HWND c, UINT m, WPARAM w, LPARAM l) {
            return (static_cast<Owner*>(self)->*Method)(c, m, w, l);
        });
    }

    // The control's own procedure, for what the page does not consume.
    LRESULT CallPrevious(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const {
        return ::CallWindowProcW(previous_, control, message, wParam, lParam);
    }

  private:
    void Attach(HWND control, void* owner, Handler handler);
    static LRESULT CALLBACK Procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

    void* owner_ = nullptr;
    Handler handler_ = nullptr;
    WNDPROC previous_ = nullptr;
};

}  // namespace vandrel::pages
