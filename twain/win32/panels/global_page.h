#pragma once
// CGlobalPage: two settings of the data source itself, usable with or
// without a camera: the byte order of the transferred images for this host
// and the white-balance mode of the next camera opened.
#if defined(_WIN32)
#include <array>

#include "twain/panels/source_switches.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CGlobalPage final : public CBasePage<CGlobalPage> {
  public:
    enum { IDD = 1580 };
    // Without `switches` (a device given none) both boxes are disabled.
    explicit CGlobalPage(SourceSwitches* switches)
        : CBasePage(nullptr, nullptr), switches_(switches) {}

    // The panel ignores every notification code.
    void Refresh(int) override {}

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CGlobalPage>(WM_INITDIALOG, &CGlobalPage::OnInitDialog),
            ui::OnMessage<CGlobalPage>(WM_COMMAND, &CGlobalPage::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    SourceSwitches* switches_;
};

}  // namespace vandrel::twain
#endif
