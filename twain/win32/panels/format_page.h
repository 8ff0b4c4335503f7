#pragma once
// CFormatPage (dialog 1551): every pixel format the camera offers, as a
// list; a choice is announced as code 16.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CFormatPage final : public CBasePage<CFormatPage> {
  public:
    enum { IDD = 1551 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CFormatPage>(WM_COMMAND, &CFormatPage::OnCommand),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void FillList(ICam& camera);
};

}  // namespace vandrel::twain
#endif
