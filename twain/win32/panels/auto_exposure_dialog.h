#pragma once
// CAutoExposureDlg (dialog 1581, "Auto Exposure"): the automatic exposure's
// policy, largest time and gain, threshold and peak mode; the camera is
// written only on OK, and the peak-mode percent is remembered as
// "AePercent".
#if defined(_WIN32)
#include <array>

#include "api/camera/camera_interfaces.h"
#include "twain/win32/window/dialog_impl.h"

namespace vandrel::twain {

class CAutoExposureDlg final : public ui::CDialogImpl<CAutoExposureDlg> {
  public:
    enum { IDD = 1581 };
    CAutoExposureDlg(ICam& camera, bool gainShown) : camera_(camera), gainShown_(gainShown) {}

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CAutoExposureDlg>(WM_INITDIALOG, &CAutoExposureDlg::OnInitDialog),
            ui::OnMessage<CAutoExposureDlg>(WM_COMMAND, &CAutoExposureDlg::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void FillPolicies();
    void SetUpRanges();
    void ReadCamera();
    void Defaults();
    void OnOk();
    void SetPeakMode(bool enabled, uint32_t percent);

    ICam& camera_;
    bool gainShown_;
};

}  // namespace vandrel::twain
#endif
