#pragma once
// CBitdepthPage (dialog 1107): 8 bits or the model's deep raw format,
// through the camera's bit-depth switch; a change is announced as code 16.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CBitdepthPage final : public CBasePage<CBitdepthPage> {
  public:
    enum { IDD = 1107 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CBitdepthPage>(WM_INITDIALOG, &CBitdepthPage::OnInitDialog),
            ui::OnMessage<CBitdepthPage>(WM_COMMAND, &CBitdepthPage::OnCommand),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
};

}  // namespace vandrel::twain
#endif
