/*
 * Routes the start, scroll and command messages of a small dialog to its handlers, which work on
 * the exposure time as an unsigned 32-bit value and reach the owning panel through a reference.
 */
#pragma once
// CExposureTimeDlg (dialog 143, "Exposure Time"): the exposure time typed
// exactly in milliseconds, within the panel's range; OK writes it.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/exposure_page.h"
#include "twain/win32/window/dialog_impl.h"

namespace vandrel::twain {

class CExposureTimeDlg final : public ui::CDialogImpl<CExposureTimeDlg> {
  public:
    enum { IDD = 143 };
    explicit CExposureTimeDlg(ExposureTimeOwner& panel) : panel_(panel) {}

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CExposureTimeDlg>(WM_INITDIALOG, &CExposureTimeDlg::OnInitDialog),
            ui::OnMessage<CExposureTimeDlg>(WM_VSCROLL, &CExposureTimeDlg::OnVerticalScroll),
            ui::OnMessage<CExposureTimeDlg>(WM_COMMAND, &CExposureTimeDlg::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVerticalScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void OnTextChanged();
    void OnOk();
    void ShowTime(uint32_t time);

    // Borrowed, not owned: the panel must outlive the dialog, since a reference can be neither
    // cleared nor pointed elsewhere.
    ExposureTimeOwner& panel_;
};

}  // namespace vandrel::twain
#endif
