#pragma once
// CTemptintPage (dialog 124): white balance by colour temperature and tint,
// with a one-shot balance (its result arrives as code 13) and defaults.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CTemptintPage final : public CBasePage<CTemptintPage> {
  public:
    enum { IDD = 124 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CTemptintPage>(WM_INITDIALOG, &CTemptintPage::OnInitDialog),
            ui::OnMessage<CTemptintPage>(WM_COMMAND, &CTemptintPage::OnCommand),
            ui::OnMessage<CTemptintPage>(WM_HSCROLL, &CTemptintPage::OnHorizontalScroll),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&);
    void Show(int32_t temperature, int32_t tint);
};

}  // namespace vandrel::twain
#endif
