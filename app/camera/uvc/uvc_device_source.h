#pragma once
// The layer between the UVC device list and the platform's USB device
// notifications: the USB devices present, in enumeration order, and a
// listener told on the GUI thread after every arrival or removal. Filtering
// by accepted ids, id texts and display names stay with the device list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct UvcUsbDevice {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // The platform's name of the device (its product string on Linux).
    std::string registryName;
};

class UvcDeviceSource {
  public:
    virtual ~UvcDeviceSource() = default;
    virtual std::vector<UvcUsbDevice> list() = 0;
    // Called on the GUI thread after each change; an empty function removes it.
    virtual void setChangeListener(std::function<void()> listener) = 0;
};
