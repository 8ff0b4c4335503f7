#pragma once
// CMiscPage: the camera's switches without a panel of their own: low noise,
// low power consumption, negative image, anti shutter effect, demosaicing,
// tone mapping, shutter mode and readout mode.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CMiscPage final : public CBasePage<CMiscPage> {
  public:
    enum { IDD = 1090 };
    using CBasePage::CBasePage;

    void Refresh(int code) override;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CMiscPage>(WM_INITDIALOG, &CMiscPage::OnInitDialog),
            ui::OnMessage<CMiscPage>(WM_COMMAND, &CMiscPage::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    // The lists that follow the camera in use (code 5).
    void RebuildLists(ICam& camera);
    // Every control from the camera's values (code 7).
    void ShowValues(ICam& camera);
    void OnClicked(ICam& camera, int id);
    void OnSelected(ICam& camera, int id);
};

}  // namespace vandrel::twain
#endif
