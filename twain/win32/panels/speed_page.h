#pragma once
// CSpeedPage: the frame rate of a camera with a stepped speed, one slider
// between "Low" and "High".
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CSpeedPage final : public CBasePage<CSpeedPage> {
  public:
    enum { IDD = 126 };
    using CBasePage::CBasePage;

    void Refresh(int code) override;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CSpeedPage>(WM_HSCROLL, &CSpeedPage::OnHScroll),
        };
        return map;
    }

  private:
    LRESULT OnHScroll(UINT, WPARAM, LPARAM slider, BOOL& handled);
};

}  // namespace vandrel::twain
#endif
