#if defined(_WIN32)
#include "sim/win/usbcam/process_driver_cameras.h"

#include <windows.h>

#include "win/utf16.h"
#include "win/win32/win32_services.h"

namespace vandrel::winsim {
namespace {

// The environment of the process itself (not of one module's C runtime), so
// that a test program's setting reaches the DLL.
std::string ListedCameras() {
    wchar_t text[1024];
    const DWORD length = ::GetEnvironmentVariableW(L"VANDREL_USBSIM_CAMERAS", text, 1024);
    if (length == 0 || length >= 1024) return {};
    return win::NarrowUtf8(win::WideString(text, length));
}

}  // namespace

DriverCameraBus& ProcessDriverCameras() {
    // Lives as long as the process, as the system bodies it stands for do.
    static DriverCameraBus* bus = [] {
        auto* made = new DriverCameraBus(win::Win32Events());
        made->PlugListedOnFirstUse(ListedCameras);
        return made;
    }();
    return *bus;
}

}  // namespace vandrel::winsim

namespace vandrel::win {

DeviceIo& Win32DeviceIo() {
    return winsim::ProcessDriverCameras();
}

DeviceInventory& Win32DeviceInventory() {
    return winsim::ProcessDriverCameras();
}

}  // namespace vandrel::win
#endif
