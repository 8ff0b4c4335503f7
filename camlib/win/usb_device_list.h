#pragma once
// The Windows list of USB cameras behind every enumeration: the cameras on
// the camera driver, found by probing the driver's DOS device names, then
// the WinUSB cameras of the device-interface classes.
#include <array>
#include <vector>

#include "base/device_record.h"
#include "win/device_inventory.h"
#include "win/system_info.h"

namespace vandrel::win {

// A row of the model table as the list reads it, in table order.
struct ListedModel {
    const char* name = nullptr;
    const OrvixcamModelInfo* info = nullptr;
    std::array<uint16_t, 3> productIds{};
};

// Per model (in order), per non-zero product id, per instance 0 to 19: the
// camera "%u-%04x" when "orvixcam-%u-%04x" resolves.
void EnumDriverDevices(DeviceInventory& inventory, const std::vector<ListedModel>& models,
                       DeviceList& list);

// The WinUSB cameras of one interface class: a path whose ids scan as a
// camera of vendor 0547 that a model lists, that ends in "#" and the class
// text (any case) and whose identifier (the path cut at that "#") has the
// whole WinUSB form; an identifier already listed, or one longer than 63
// characters, is left out (the latter with a log line).
void EnumInterfaceDevices(DeviceInventory& inventory, const std::vector<ListedModel>& models,
                          const InterfaceClass& interfaceClass, DeviceList& list);

// The whole list: the driver's cameras, then on systems of version 6.1 or
// later the camera interface class, and the generic USB device class only
// when no camera of the camera driver was found.
void ListUsbCameras(DeviceInventory& inventory, SystemInfo& system,
                    const std::vector<ListedModel>& models, DeviceList& list);

}  // namespace vandrel::win
