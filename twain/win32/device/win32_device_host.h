#pragma once
// The camera device's windows on Win32: the panel host on the left of the
// main dialog and the preview (control 1103) on its right, laid out when the
// dialog initialises and whenever it or the host's scroll bar changes, the
// message boxes, and the nested wait for a still.
#if defined(_WIN32)
#include <windows.h>

#include <memory>

#include "twain/device/camera_device.h"
#include "twain/device/device_host.h"
#include "twain/preview/zoom.h"
#include "twain/source/display_metrics.h"
#include "twain/win32/panels/tskctrl.h"

namespace vandrel::twain {

class Win32DeviceHost final : public DeviceHost {
  public:
    Win32DeviceHost(win::Registry& registry, DisplayMetrics display);
    ~Win32DeviceHost() override;

    // The device the panels work on; set before the dialog initialises.
    void Attach(CDevice& device) { device_ = &device; }
    CTskctrl& PanelHost() { return *host_; }
    HWND Preview() const { return preview_; }

    std::vector<PanelEntry>& PanelEntries() override { return host_->Entries(); }
    void TakeVisibilitySnapshot() override { host_->TakeVisibilitySnapshot(); }
    void UpdateIfVisibilityChanged() override { host_->UpdateIfVisibilityChanged(); }
    void HidePanel(PanelEntry& entry) override;
    void PostToPanel(const PanelEntry& entry, int code) override;
    bool HasDialog() const override { return dialog_ && ::IsWindow(dialog_); }
    WindowHandle Dialog() const override { return reinterpret_cast<WindowHandle>(dialog_); }
    void ShowMessage(const win::WideString& text, bool error) override;
    win::WideString SystemMessageText(uint32_t code) override;
    ClientArea PreviewArea() override;
    int ScreenHeight() override { return ::GetSystemMetrics(SM_CYSCREEN); }
    void UpdatePreviewScrollBars() override;
    void RedrawPreview() override;
    void PaintPreviewNow() override;
    void EndPreview() override;
    bool FullScreen() const override { return fullScreen_; }
    ClientArea EnterFullScreen() override;
    void LeaveFullScreen() override;
    StillWait WaitForStill(std::chrono::milliseconds timeout,
                           const std::function<bool()>& cameraGone) override;
    intptr_t OnDialogWindowMessage(const WindowMessage& message) override;

  private:
    static LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnPreviewMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ScrollPreview(int bar, uint32_t code, int thumb);
    void SubclassPreview();
    void BuildPageList(HWND dialog);
    void PlaceWindows();
    void LayOut();
    void PaintPreview(HDC dc, const RECT& client);
    ScreenMapping ImageMapping() const;
    void DrawRects(HDC dc, const ScreenMapping& mapping);
    bool OnPreviewMouse(UINT message, LPARAM lParam);
    bool PanningPossible() const;

    win::Registry& registry_;
    DisplayMetrics display_;
    CDevice* device_ = nullptr;
    std::unique_ptr<CTskctrl> host_;
    HWND dialog_ = nullptr;
    HWND preview_ = nullptr;
    int gap_ = 0;
    int margin_ = 0;
    WNDPROC previewProc_ = nullptr;
    bool fullScreen_ = false;
    // A rectangle drag (its kind and handle) or a pan in progress.
    bool dragging_ = false;
    CameraRectKind dragKind_ = CameraRectKind::kExposure;
    int dragHandle_ = -1;
    bool panning_ = false;
    POINT lastPoint_{};
    RECT savedPreview_{};
};

}  // namespace vandrel::twain
#endif
