#pragma once
// A borrowed window handle with the few operations the data source's windows
// use on themselves and on their children.
#if defined(_WIN32)
#include <windows.h>

namespace vandrel::twain::ui {

class CWindow {
  public:
    CWindow() = default;
    explicit CWindow(HWND window) : m_hWnd(window) {}

    HWND Handle() const { return m_hWnd; }
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    HWND Parent() const { return ::GetParent(m_hWnd); }
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    RECT ClientRect() const {
        RECT r{};
        ::GetClientRect(m_hWnd, &r);
        return r;
    }
    RECT WindowRect() const {
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        return r;
    }
    LONG_PTR Style() const { return ::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
    BOOL Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL Show(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL Invalidate(BOOL erase = TRUE) const { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL DestroyWindow() const { return ::DestroyWindow(m_hWnd); }

    HWND m_hWnd = nullptr;
};

// The module that holds this code and its resources (the data source, or a
// test program that carries the window layer itself).
HINSTANCE ThisModule();

}  // namespace vandrel::twain::ui
#endif
