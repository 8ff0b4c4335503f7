#pragma once
// CColorPage (dialog 129): hue, saturation and brightness of a colour
// camera, contrast and gamma of every camera, each a slider with its value
// beside it, and their defaults.
#if defined(_WIN32)
#include <array>

#include "twain/panels/colour_panel_rules.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CColorPage final : public CBasePage<CColorPage> {
  public:
    enum { IDD = 129 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CColorPage>(WM_INITDIALOG, &CColorPage::OnInitDialog),
            ui::OnMessage<CColorPage>(WM_COMMAND, &CColorPage::OnCommand),
            ui::OnMessage<CColorPage>(WM_HSCROLL, &CColorPage::OnHorizontalScroll),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&);

    bool ColourCamera();
    void Show(ColourSetting setting, int32_t value);
    void Write(ColourSetting setting, int32_t value);
    void ReadValues();
};

}  // namespace vandrel::twain
#endif
