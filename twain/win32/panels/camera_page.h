#pragma once
// CCameraPage: the first settings panel. It lists the connected cameras and
// opens the first one shortly after the dialog exists, keeps the chosen one
// across re-plugging, chooses the preview ("Live") and still ("Snap")
// resolutions, shows and takes the zoom, and its Snap button tells the
// application an image is ready.
#if defined(_WIN32)
#include <windows.h>

#include <array>

#include "twain/camera_panel/camera_list.h"
#include "twain/camera_panel/camera_panel_device.h"
#include "twain/camera_panel/device_change_timers.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CCameraPage final : public CBasePage<CCameraPage>, private PanelTimers {
  public:
    enum { IDD = 145 };
    CCameraPage(const uint32_t* controls, CameraPanelDevice& device);
    ~CCameraPage() override;

    void Refresh(int code) override;
    const CameraList& Cameras() const { return cameras_; }

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CCameraPage>(WM_INITDIALOG, &CCameraPage::OnInitDialog),
            ui::OnMessage<CCameraPage>(WM_DESTROY, &CCameraPage::OnDestroy),
            ui::OnMessage<CCameraPage>(WM_DEVICECHANGE, &CCameraPage::OnDeviceChange),
            ui::OnMessage<CCameraPage>(WM_TIMER, &CCameraPage::OnTimer),
            ui::OnMessage<CCameraPage>(WM_COMMAND, &CCameraPage::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDeviceChange(UINT, WPARAM event, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    void StartTimer(uint32_t id, uint32_t milliseconds) override;
    void StopTimer(uint32_t id) override;

    void EnumerateAndSelect();
    void OpenSelectedCamera();
    void FillResolutionLists();
    void EnableDuringStill(bool enable);
    void ShowZoom();
    void OnZoomChosen(int index);
    // The zoom box's edit field, subclassed so that Enter sets a typed zoom.
    static LRESULT CALLBACK ZoomEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    bool TakeTypedZoom(HWND edit);

    CameraPanelDevice& device_;
    DeviceChangeTimers timers_{*this};
    CameraList cameras_;
    OrvixcamDeviceV2 current_{};
    HDEVNOTIFY notifications_ = nullptr;
    HWND zoomEdit_ = nullptr;
    WNDPROC zoomEditProc_ = nullptr;
};

}  // namespace vandrel::twain
#endif
