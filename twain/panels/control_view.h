#pragma once
// A settings panel's dialog as its rules see it: controls by id, message
// boxes and window timers. The Win32 panels give it their dialog; the native
// tests give it a recording fake, so the rules run without a window.
#include <string>

namespace vandrel::twain {

enum class MessageIcon { kWarning, kError };

class ControlView {
  public:
    virtual void Check(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual void SetText(int id, const std::wstring& text) = 0;
    virtual std::wstring Text(int id) const = 0;
    // Trackbars and up-down controls.
    virtual void SetRange(int id, int low, int high) = 0;
    virtual void SetPosition(int id, int position) = 0;
    virtual int Position(int id) const = 0;
    virtual void Focus(int id) = 0;
    virtual void StartTimer(int id, unsigned milliseconds) = 0;
    // The text in the user's interface language (the English text when no
    // translation is loaded).
    virtual std::wstring Translate(const wchar_t* english) const = 0;
    // A message box with `text` (already translated) under the translated
    // caption "Error".
    virtual void ShowMessage(const std::wstring& text, MessageIcon icon) = 0;

  protected:
    ~ControlView() = default;
};

// printf-style formatting into a wide string (numbers only: the wide
// functions read "%s" differently on each platform).
std::wstring FormatText(const wchar_t* format, ...);

}  // namespace vandrel::twain
