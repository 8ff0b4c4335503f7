#include "twain/win32/camera_device_factory.h"

#include "twain/win32/device/win32_camera_device.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {

// Every connection gets the camera device over the library's cameras.
DeviceFactory CameraDeviceFactory(CDataSource* const& source) {
    return [&source]() -> std::unique_ptr<CTWAIN> {
        CDataSource* const self = source;
        return std::make_unique<Win32CameraDevice>(
            win::Win32Registry(), self ? self->display() : DisplayMetrics{},
            [&source] { return source ? CopyTouchesOf(*source) : CopyTouches{}; });
    };
}

}  // namespace vandrel::twain
