#pragma once
// The device inventory seam: what the device list asks of the system's
// device names and device-interface classes (QueryDosDeviceW, SetupAPI).
#include <vector>

#include "win/win_types.h"

namespace vandrel::win {

class DeviceInventory {
  public:
    virtual ~DeviceInventory() = default;
    // The DOS device name resolves (QueryDosDeviceW into a 260-character
    // target buffer succeeds).
    virtual bool DosNameResolves(const WCHAR* name) = 0;
    // Per present device of the interface class, in the system's order: the
    // path of its first interface of that class (SetupDiGetClassDevsW with
    // present device interfaces, SetupDiEnumDeviceInfo, interface index 0, the
    // detail read into a 1032-byte buffer). A device whose interface or detail
    // cannot be read is left out.
    virtual std::vector<WideString> InterfacePaths(const Guid& interfaceClass) = 0;
};

// The two device-interface classes, with the text each path ends in.
struct InterfaceClass {
    Guid id;
    const WCHAR* text;
};
// The camera interface class {05476310-0000-0000-0000-000000000000}.
extern const InterfaceClass kCameraInterfaceClass;
// The generic USB device class {a5dcbf10-6530-11d2-901f-00c04fb951ed}.
extern const InterfaceClass kUsbDeviceInterfaceClass;

}  // namespace vandrel::win
