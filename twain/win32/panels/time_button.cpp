/*
 * Subclasses a button and switches it between two looks. Attach stores the object as a window
 * property, Procedure finds it there and OnMessage tracks the mouse. Entering clears the
 * owner-draw style so that the original procedure paints a push button; leaving sets it again, and
 * painting goes to PaintAsLabel.
 */
#if defined(_WIN32)
#include "twain/win32/panels/time_button.h"

namespace vandrel::twain {
namespace {

constexpr wchar_t kProperty[] = L"{02B45186-1647-4e16-8E77-A9BA99703F1D}";
// The value of BS_OWNERDRAW. Clearing these bits from a push button leaves BS_PUSHBUTTON, which is
// 0, so the system draws it.
constexpr LONG_PTR kOwnerDrawBits = 0xB;

}  // namespace

TimeButton::~TimeButton() {
    if (!button_ || !::IsWindow(button_)) return;
    ::SetWindowLongPtrW(button_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    ::RemovePropW(button_, kProperty);
}

void TimeButton::Attach(HWND button) {
    if (!button) return;
    button_ = button;
    ::SetPropW(button, kProperty, this);
    // The property is already set at this point, so the new procedure can find its object from its
    // first message on.
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
}

void TimeButton::SetText(const wchar_t* text) {
    if (!button_) return;
    ::SetWindowTextW(button_, text);
    ::InvalidateRect(button_, nullptr, TRUE);
}

LRESULT CALLBACK TimeButton::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TimeButton*>(::GetPropW(window, kProperty));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

void TimeButton::SetOwnerDraw(bool ownerDraw) {
    LONG_PTR style = ::GetWindowLongPtrW(button_, GWL_STYLE) & ~kOwnerDrawBits;
    if (ownerDraw) style |= kOwnerDrawBits;
    ::SetWindowLongPtrW(button_, GWL_STYLE, style);
    ::InvalidateRect(button_, nullptr, TRUE);
}

LRESULT TimeButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            if (!hover_) {
                hover_ = true;
                SetOwnerDraw(false);
                // A leave request is used up by one WM_MOUSELEAVE, so it is made again on every
                // entry; without it hover_ would stay true.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button_, HOVER_DEFAULT};
                ::TrackMouseEvent(&track);
            }
            break;
        case WM_MOUSELEAVE:
            if (hover_) {
                hover_ = false;
                SetOwnerDraw(true);
            }
            break;
        case WM_PAINT:
            if (!hover_ || !::IsWindowEnabled(button_)) {
                PaintAsLabel();
                // BeginPaint and EndPaint have validated the area, so the original procedure must
                // not paint over the label.
                return 0;
            }
            break;
        default:
            break;
    }
    return ::CallWindowProcW(previous_, button_, message, wParam, lParam);
}

void TimeButton::PaintAsLabel() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(button_, &paint);
    RECT client{};
    ::GetClientRect(button_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // Room for 63 characters and the terminator; a longer text is cut.
    wchar_t text[64] = {};
    ::GetWindowTextW(button_, text, 64);
    // The label takes its parent's font. A null answer means the system font, and the DC then
    // keeps the font it has.
    const auto font =
        reinterpret_cast<HFONT>(::SendMessageW(::GetParent(button_), WM_GETFONT, 0, 0));
    const HGDIOBJ previousFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text, -1, &client, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (previousFont) ::SelectObject(dc, previousFont);
    ::EndPaint(button_, &paint);
}

}  // namespace vandrel::twain
#endif
