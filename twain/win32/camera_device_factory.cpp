#include "twain/win32/camera_device_factory.h"

#include <memory>

#include "twain/win32/device/win32_camera_device.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {

// Every connection gets the camera device over the library's cameras; the
// source's settings object lives as long as the factory, past every device.
DeviceFactory CameraDeviceFactory(CDataSource* const& source) {
    auto switches = std::make_shared<DataSourceSwitches>(source, win::Win32Registry());
    return [&source, switches]() -> std::unique_ptr<CTWAIN> {
        CDataSource* const self = source;
        return std::make_unique<Win32CameraDevice>(
            win::Win32Registry(), self ? self->display() : DisplayMetrics{},
            [&source] { return source ? CopyTouchesOf(*source) : CopyTouches{}; }, switches.get());
    };
}

}  // namespace vandrel::twain
