#pragma once
// CBasePage: what every settings panel shares. A modeless child dialog of the
// panel host, with its list of controls that are enabled together while a
// camera is open, and the camera device it works on (none for the Global
// panel). Notifications arrive as 0x8064 (the code) and 0x8067 (a header
// click, code 15) and go to Refresh.
#if defined(_WIN32)
#include <windows.h>

#include <array>
#include <cstdint>

#include "dshow/mui/win32/mui.h"
#include "twain/panels/panel.h"
#include "twain/panels/panel_device.h"
#include "twain/panels/panel_messages.h"
#include "twain/win32/window/dialog_impl.h"

namespace vandrel::twain {

template <class T>
class CBasePage : public ui::CDialogImpl<T>, public Panel {
  public:
    CBasePage(const uint32_t* controls, PanelDevice* device)
        : controls_(controls), device_(device) {}

    WindowHandle Window() const override { return reinterpret_cast<WindowHandle>(this->m_hWnd); }

    // The panel's own map first, then the routes every panel shares.
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        if (ui::CDialogImpl<T>::ProcessWindowMessage(window, message, wParam, lParam, result))
            return TRUE;
        return ui::DispatchMessageMap(*this, BaseMessageMap(), message, wParam, lParam, result);
    }

    // The shared conventions: no camera disables the controls; an opened
    // camera enables them (when it is still open) and has every value read.
    virtual void Refresh(int code) {
        if (code == kCodeNoCamera) EnableControls(false);
        if (code != kCodeCameraOpened) return;
        EnableControls(CameraOpen());
        Refresh(kCodeReread);
    }

    void EnableControls(bool enable) {
        if (!controls_) return;
        for (const uint32_t* id = controls_; *id; ++id)
            ::EnableWindow(::GetDlgItem(this->m_hWnd, static_cast<int>(*id)), enable);
    }

  protected:
    bool CameraOpen() const { return device_ && device_->HasCamera(); }
    PanelDevice* device() const { return device_; }

  private:
    static const auto& BaseMessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CBasePage>(WM_INITDIALOG, &CBasePage::OnInitDialog),
            ui::OnMessage<CBasePage>(kMsgPanelNotify, &CBasePage::OnNotify),
            ui::OnMessage<CBasePage>(kMsgPanelToggled, &CBasePage::OnToggled),
        };
        return map;
    }
    // The captions in the user's interface language first (only when a
    // translation is loaded).
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        mui::MuiTranslateDialog(this->m_hWnd, 0);
        Refresh(kCodeNoCamera);
        return 0;
    }
    LRESULT OnNotify(UINT, WPARAM code, LPARAM, BOOL&) {
        Refresh(static_cast<int>(code));
        return 0;
    }
    LRESULT OnToggled(UINT, WPARAM, LPARAM, BOOL&) {
        Refresh(kCodeHeaderClicked);
        return 0;
    }

    const uint32_t* controls_;
    PanelDevice* device_;
};

}  // namespace vandrel::twain
#endif
