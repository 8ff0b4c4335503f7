#pragma once
// The control view of a panel's or dialog's window: controls found by id,
// trackbars and up-down controls told apart by their window class, texts
// through the module's translations.
#if defined(_WIN32)
#include <windows.h>

#include "twain/panels/control_view.h"

namespace vandrel::twain {

class DialogControlView final : public ControlView {
  public:
    // `window` is read at each call, so the view may exist before the window.
    explicit DialogControlView(const HWND& window) : window_(window) {}

    void Check(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void Enable(int id, bool enable) override;
    void SetText(int id, const std::wstring& text) override;
    std::wstring Text(int id) const override;
    void SetRange(int id, int low, int high) override;
    void SetPosition(int id, int position) override;
    int Position(int id) const override;
    void Focus(int id) override;
    void StartTimer(int id, unsigned milliseconds) override;
    std::wstring Translate(const wchar_t* english) const override;
    void ShowMessage(const std::wstring& text, MessageIcon icon) override;

  private:
    HWND Item(int id) const { return ::GetDlgItem(window_, id); }
    const HWND& window_;
};

}  // namespace vandrel::twain
#endif
