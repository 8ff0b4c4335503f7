#pragma once
// CWindowImpl: a window of a class of our own whose messages reach an object
// of T through T's message map. The object's address lives in the window's
// own extra data (slot 0), set at WM_NCCREATE from the creation parameter and
// cleared at WM_NCDESTROY, so no code is generated at run time.
//
// T provides: kClassName (wide text), kClassStyle, kStyle, kExStyle and
// static MessageMap() returning a const reference to its table of
// MessageEntry<T> (a std::array).
#if defined(_WIN32)
#include <windows.h>

#include "twain/win32/window/message_map.h"
#include "twain/win32/window/window.h"

namespace vandrel::twain::ui {

template <class T>
class CWindowImpl : public CWindow, public CMessageMap {
  public:
    CWindowImpl() = default;
    CWindowImpl(const CWindowImpl&) = delete;
    CWindowImpl& operator=(const CWindowImpl&) = delete;

    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        return DispatchMessageMap(static_cast<T&>(*this), T::MessageMap(), message, wParam, lParam,
                                  result);
    }
    // The window goes before its object: a destroyed object leaves no window
    // that could still call into it.
    virtual ~CWindowImpl() {
        if (m_hWnd) {
            ::SetWindowLongPtrW(m_hWnd, 0, 0);
            ::DestroyWindow(m_hWnd);
        }
    }
    virtual WNDPROC GetWindowProc() { return &WindowProc; }
    // Called after the last message (WM_NCDESTROY) with the handle that was.
    virtual void OnFinalMessage(HWND) {}

    // Registers the class on first use; null when the class or the window
    // cannot be made.
    HWND Create(HWND parent, const RECT& place, const wchar_t* title = L"", UINT id = 0) {
        if (!RegisterWindowClass()) return nullptr;
        return ::CreateWindowExW(T::kExStyle, T::kClassName, title, T::kStyle, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top,
                                 parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 ThisModule(), static_cast<CWindowImpl*>(this));
    }

    static bool RegisterWindowClass() {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (::GetClassInfoExW(ThisModule(), T::kClassName, &existing)) return true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = T::kClassStyle;
        wc.lpfnWndProc = &WindowProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = ThisModule();
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.lpszClassName = T::kClassName;
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
            auto* self = static_cast<CWindowImpl*>(created->lpCreateParams);
            ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(self));
            self->m_hWnd = window;
        }
        auto* self = reinterpret_cast<CWindowImpl*>(::GetWindowLongPtrW(window, 0));
        if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
        LRESULT result = 0;
        if (!self->ProcessWindowMessage(window, message, wParam, lParam, result))
            result = ::DefWindowProcW(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(window, 0, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);
        }
        return result;
    }
};

}  // namespace vandrel::twain::ui
#endif
