/*
 * Joins the device logic to the camera library and to the dialog's windows. The shorter
 * constructor passes the library's opener and enumerator on to the longer one, which builds the
 * opener, the host and then the device from them. Camera events reach the dialog as posted
 * messages, so their handling runs on the dialog's thread.
 */
#if defined(_WIN32)
#include "twain/win32/device/win32_camera_device.h"

#include <vector>

namespace vandrel::twain {

void PostCameraEvent(unsigned event, void* window) {
    ::PostMessageW(static_cast<HWND>(window), kMsgCameraEvent, event, 0);
}

CameraList EnumerateLibraryCameras() {
    CameraList list;
    std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX);
    const unsigned found = Vandrelcam_EnumV2(records.data());
    // The smallest of the three limits ends the loop, so neither the records read nor the list
    // written is overrun.
    for (unsigned i = 0; i < found && i < kMaxCameras && i < records.size(); ++i)
        list.records[list.count++] = records[i];
    return list;
}

Win32CameraDevice::Win32CameraDevice(win::Registry& registry, DisplayMetrics display,
                                     std::function<CopyTouches()> copyTouches,
                                     SourceSwitches* switches)
    : Win32CameraDevice(registry, display, std::move(copyTouches),
                        std::make_unique<LibraryCameraOpener>(&PostCameraEvent),
                        &EnumerateLibraryCameras, switches) {}

Win32CameraDevice::Win32CameraDevice(win::Registry& registry, DisplayMetrics display,
                                     std::function<CopyTouches()> copyTouches,
                                     std::unique_ptr<CameraOpener> opener,
                                     std::function<CameraList()> enumerate,
                                     SourceSwitches* switches)
    : opener_(std::move(opener)),
      host_(registry, display),
      device_(DeviceServices{*opener_, registry, std::move(copyTouches), std::move(enumerate),
                             switches},
              host_) {
    // The device takes the host in its constructor, so the host can learn of the device only once
    // both exist.
    host_.Attach(device_);
}

// The camera goes before the windows that show it.
Win32CameraDevice::~Win32CameraDevice() {
    device_.CloseCamera();
}

}  // namespace vandrel::twain
#endif
