#include "twain/win32/camera_device_factory.h"

#include "twain/device/test_pattern_device.h"

namespace vandrel::twain {

// Until the camera device arrives, every connection gets the test-pattern
// device, at a width whose rows need padding.
DeviceFactory CameraDeviceFactory() {
    return [] { return std::make_unique<TestPatternDevice>(ImageSize{1001, 750}); };
}

}  // namespace vandrel::twain
