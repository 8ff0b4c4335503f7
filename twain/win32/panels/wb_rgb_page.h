#pragma once
// CWbRgbPage (dialog 1113): white balance by red, green and blue gains,
// with a one-shot balance (its result arrives as code 13) and defaults.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CWbRgbPage final : public CBasePage<CWbRgbPage> {
  public:
    enum { IDD = 1113 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CWbRgbPage>(WM_INITDIALOG, &CWbRgbPage::OnInitDialog),
            ui::OnMessage<CWbRgbPage>(WM_COMMAND, &CWbRgbPage::OnCommand),
            ui::OnMessage<CWbRgbPage>(WM_HSCROLL, &CWbRgbPage::OnHorizontalScroll),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&);
    void ShowGains(const int32_t gains[3]);
};

}  // namespace vandrel::twain
#endif
