#pragma once
// CFormat3Page (dialog 1549): 8 bits, the deepest raw format, or the
// camera's high-dynamic-range format; a change is announced as code 16.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CFormat3Page final : public CBasePage<CFormat3Page> {
  public:
    enum { IDD = 1549 };
    using CBasePage::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CFormat3Page>(WM_INITDIALOG, &CFormat3Page::OnInitDialog),
            ui::OnMessage<CFormat3Page>(WM_COMMAND, &CFormat3Page::OnCommand),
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
