#pragma once
// CDevice: the data source's camera device. It owns the open camera while an
// application is connected, sets the panels for the camera, turns camera
// events into panel codes and copies an image for every transfer. Its
// windows (the dialog's layout, the preview) are the DeviceHost's.
#include <chrono>
#include <functional>
#include <memory>

#include "twain/camera_panel/camera_panel_device.h"
#include "twain/device/ctwain.h"
#include "twain/device/device_camera.h"
#include "twain/device/device_host.h"
#include "twain/device/format_panel_kind.h"
#include "twain/device/frame_copy.h"
#include "twain/panels/panel_device.h"
#include "twain/preview/rectangles.h"
#include "win/registry.h"

namespace vandrel::twain {

struct DeviceServices {
    CameraOpener& opener;
    win::Registry& registry;
    // The host's row order and byte order, asked at every copy.
    std::function<CopyTouches()> copyTouches;
    // The cameras connected now.
    std::function<CameraList()> enumerateCameras;
    // The data source's own settings for the Global panel (may be null).
    SourceSwitches* switches = nullptr;
    std::chrono::milliseconds stillTimeout{15000};
};

class CDevice final : public CTWAIN, public CameraPanelDevice {
  public:
    CDevice(DeviceServices services, DeviceHost& host);
    ~CDevice() override;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // CTWAIN
    ImageSize GetImageSize() override;
    void EndUserInterface(bool closeCamera) override;
    void CloseCamera() override;
    bool CopyImage(const ImageRequest& request) override;
    intptr_t OnDialogMessage(const WindowMessage& message) override;
    bool ExitFullScreen() override;

    // PanelDevice
    bool HasCamera() const override { return camera_ != nullptr; }
    ICam* Camera() override { return camera_ ? camera_->Cam() : nullptr; }
    CameraPanelDevice* AsCameraPanelDevice() override { return this; }
    int FormatKind() const override { return formatKind_; }
    SourceSwitches* Switches() override { return services_.switches; }

    // CameraPanelDevice
    CameraList EnumerateCameras() override;
    // The camera panel's choice: closes the camera before, opens this one.
    bool OpenChosenCamera(const win::WCHAR* cameraId) override;
    // True when the preview resolution was changed (or its change tried).
    bool SelectResolution(uint32_t index, bool still) override;
    CameraResolutions Resolutions() override;
    // Posts the code to every visible panel, in entry order.
    void NotifyPanels(int code) override;
    WindowHandle MainDialog() const override { return host_.Dialog(); }
    // The full-screen zoom while in full screen, else the window's.
    Zoom CurrentZoom() const override { return host_.FullScreen() ? fullScreenZoom_ : zoom_; }
    // Into full screen with a camera open, or back.
    void ToggleFullScreen() override;
    // Kept between 1/10 and 10; nothing without a camera or for a ratio
    // that is not positive.
    void SetZoom(int numerator, int denominator) override;
    std::optional<int> FitZoomPercent() override;

    // After every start: the frame-rate limit for the screen, the zoom that
    // fits the preview (at most 100 %).
    void PrepareView();

    void UpdatePanels();
    // The preview's frame: the newest queued one replaces the held one.
    // False when no frame is held afterwards.
    bool TakeNewestFrame();
    const BufferRecord& HeldFrame() const { return held_; }

    bool rgbWhiteBalance() const { return rgbWhiteBalance_; }
    FormatPanelKind formatKind() const { return formatKind_; }
    bool waitingForImage() const { return waitingForImage_; }
    DeviceCamera* camera() const { return camera_.get(); }
    // The exposure and white-balance rectangles over the preview.
    bool exposureRectShown() const { return exposureRectShown_; }
    bool whiteBalanceRectShown() const { return whiteBalanceRectShown_; }
    const ImageRect& Rect(CameraRectKind kind) const;
    // Shown exactly when the exposure panel in use is expanded and auto
    // exposure is on.
    void UpdateExposureRect() override;
    // Both rectangles from the camera, as displayed under its flips.
    void ReadCameraRects() override;
    // Drags a rectangle (handle 0) or one of its handles by image pixels and
    // sends it to the camera; the handle held afterwards.
    int DragRect(CameraRectKind kind, int handle, double dx, double dy);
    // The preview frames' size as the last start read it.
    ImageSize previewSize() const { return imageSize_; }

  private:
    void ShowOpenError(uint32_t code);
    void OnCameraEvent(uint32_t event);
    void OnPanelToggled(const win::WCHAR* key);
    bool PanelOpen(const win::WCHAR* key) const;
    ImageRect& RectOf(CameraRectKind kind);
    bool CopyHeldFrame(const ImageRequest& request, CopyTouches touches);
    bool CopyStill(uint32_t stillIndex, const ImageRequest& request, CopyTouches touches);
    bool StartCamera();

    DeviceServices services_;
    DeviceHost& host_;
    std::unique_ptr<DeviceCamera> camera_;
    BufferRecord held_;
    bool waitingForImage_ = true;
    bool rgbWhiteBalance_ = false;
    FormatPanelKind formatKind_ = kNoFormatPanel;
    Zoom zoom_;
    Zoom fullScreenZoom_;
    ImageSize imageSize_;
    bool exposureRectShown_ = false;
    bool whiteBalanceRectShown_ = false;
    ImageRect exposureRect_;
    ImageRect whiteBalanceRect_;
};

}  // namespace vandrel::twain
