#pragma once
// The layer between the UVC control logic and the platform's USB access:
// open the first device of a vendor and product id, learn its video-control
// interface, and send class requests on its default pipe. Linux has a
// libusb form (uvc_libusb_transport); another platform brings its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct UvcTransportOpening {
    bool found = false;
    // bInterfaceNumber of the video-control interface (class 14, subclass 1).
    int vcInterfaceNumber = 0;
    // The descriptors that follow the interface descriptor (header, terminals,
    // units), in the device's order.
    std::vector<uint8_t> classSpecificDescriptors;
};

class UvcControlTransport {
  public:
    virtual ~UvcControlTransport() = default;
    // The first device that matches ends the search; found is false when none
    // does or it has no video-control interface.
    virtual UvcTransportOpening open(uint16_t vendorId, uint16_t productId) = 0;
    // One control request; for device-to-host requests `data` receives up to
    // wLength bytes. True when the device accepted it.
    virtual bool controlRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue,
                                uint16_t wIndex, uint16_t wLength, uint8_t* data) = 0;
};

using UvcTransportFactory = std::function<std::unique_ptr<UvcControlTransport>()>;

// This platform's transport.
std::unique_ptr<UvcControlTransport> makeUvcControlTransport();
