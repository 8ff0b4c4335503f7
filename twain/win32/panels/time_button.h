#pragma once
// The exposure panels' time button: a label showing the real exposure time
// that looks and acts like a push button only while the mouse is over it
// (and always when disabled it paints as a label).
#if defined(_WIN32)
#include <windows.h>

namespace vandrel::twain {

class TimeButton {
  public:
    TimeButton() = default;
    TimeButton(const TimeButton&) = delete;
    TimeButton& operator=(const TimeButton&) = delete;
    ~TimeButton();

    // Subclasses `button`; the object must outlive it or be destroyed first.
    void Attach(HWND button);
    // A new text, redrawn with erase.
    void SetText(const wchar_t* text);
    bool hovering() const { return hover_; }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintAsLabel();
    void SetOwnerDraw(bool ownerDraw);

    HWND button_ = nullptr;
    WNDPROC previous_ = nullptr;
    bool hover_ = false;
};

}  // namespace vandrel::twain
#endif
