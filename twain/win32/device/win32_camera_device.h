#pragma once
// The data source's camera device on Win32: CDevice with the camera
// library's cameras, its windows in the main dialog, camera events posted to
// that dialog, and the cameras the library enumerates.
#if defined(_WIN32)
#include <windows.h>

#include <functional>

#include "twain/device/camera_device.h"
#include "twain/device/library_camera.h"
#include "twain/win32/device/win32_device_host.h"

namespace vandrel::twain {

// The camera's event callback: runs on a library thread and only posts the
// event to the main dialog (`window`) as 0x8064.
void PostCameraEvent(unsigned event, void* window);

// The connected cameras as the library enumerates them.
CameraList EnumerateLibraryCameras();

class Win32CameraDevice final : public CTWAIN {
  public:
    // With the library's cameras.
    Win32CameraDevice(win::Registry& registry, DisplayMetrics display,
                      std::function<CopyTouches()> copyTouches, SourceSwitches* switches = nullptr);
    // With the cameras `opener` opens and `enumerate` lists.
    Win32CameraDevice(win::Registry& registry, DisplayMetrics display,
                      std::function<CopyTouches()> copyTouches,
                      std::unique_ptr<CameraOpener> opener, std::function<CameraList()> enumerate,
                      SourceSwitches* switches = nullptr);
    ~Win32CameraDevice() override;

    ImageSize GetImageSize() override { return device_.GetImageSize(); }
    void EndUserInterface(bool closeCamera) override { device_.EndUserInterface(closeCamera); }
    void CloseCamera() override { device_.CloseCamera(); }
    bool CopyImage(const ImageRequest& request) override { return device_.CopyImage(request); }
    intptr_t OnDialogMessage(const WindowMessage& message) override {
        return device_.OnDialogMessage(message);
    }
    bool ExitFullScreen() override { return device_.ExitFullScreen(); }

    CDevice& device() { return device_; }
    Win32DeviceHost& host() { return host_; }

  private:
    std::unique_ptr<CameraOpener> opener_;
    Win32DeviceHost host_;
    CDevice device_;
};

}  // namespace vandrel::twain
#endif
