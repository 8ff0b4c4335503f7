#pragma once
// The Windows forms of a camera identifier (wide text):
//   WinUSB camera: its device-interface path up to the last "#",
//     "\\?\usb#vid_0547&pid_<product id>#<instance text>" (or upper case
//     "\\?\USB#VID_...&PID_...");
//   camera of the camera driver: "<instance>-<product id>", the instance 0 to
//     19 in decimal, the product id in four lower-case hexadecimal digits;
//   network camera: begins with "~".
// Any of them may carry a leading open marker and ";" parameters.
#include <cstdint>
#include <optional>

#include "win/win_types.h"

namespace vandrel::win {

constexpr uint16_t kCameraVendorId = 0x0547;

struct UsbIds {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The ids at the head of a WinUSB path as it is scanned: "\\?\usb#vid_" and
// "&pid_" (or both upper case), each followed by one to four hexadecimal
// digits; both ids non-zero. Whatever follows is not looked at.
std::optional<UsbIds> ScanWinUsbPath(WideView path);

// A WinUSB camera identifier as a whole: the prefix in either case, vendor
// 0547, a non-zero four-digit product id, "#", and a non-empty instance text
// with no path separator ("\", "/", "#") in it. Only such an identifier
// handed in from outside is opened; the list holds only such identifiers.
std::optional<UsbIds> ParseWinUsbId(WideView id);
// The instance text of such an identifier (after its second "#").
WideView WinUsbInstanceText(WideView id);

// "<instance>-<product id>": decimal digits, "-", one to four hexadecimal
// digits and nothing after them; the product id non-zero.
std::optional<uint16_t> ParseDriverId(WideView id);
// The two numbers of such an identifier; the instance at most 9 digits.
struct DriverIdNumbers {
    uint32_t instance = 0;
    uint16_t productId = 0;
};
std::optional<DriverIdNumbers> ScanDriverId(WideView id);
// "%u-%04x".
WideString DriverId(uint32_t instance, uint16_t productId);
// The driver's DOS device name of that camera, "orvixcam-%u-%04x".
WideString DriverDosName(uint32_t instance, uint16_t productId);

// The identifier as replug and the device-stack description use it: a first
// character among "!@#$%&*" dropped, the text from the first ";" cut.
WideString NormalizeDeviceId(WideView id);

// The id is a WinUSB path (contains "\\?\usb#vid" or "\\?\USB#VID").
bool IsWinUsbPath(WideView id);

}  // namespace vandrel::win
