#pragma once
// The layer between the UVC control logic and the platform's camera access:
// open the first device of a vendor and product id, learn its video-control
// interface, and send class requests to it. Linux has a V4L2 form
// (uvc_v4l2_transport), which carries the standard controls as the kernel's
// controls, and a libusb form (uvc_libusb_transport) for what it tests.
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
    // A request that carries the camera's own protocol over a unit's
    // selectors (extension-unit bytes, the index/value tunnels): it reaches
    // the camera as it is, never as a standard control of that selector.
    virtual bool rawRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue,
                            uint16_t wIndex, uint16_t wLength, uint8_t* data) {
        return controlRequest(bmRequestType, bRequest, wValue, wIndex, wLength, data);
    }
};

using UvcTransportFactory = std::function<std::unique_ptr<UvcControlTransport>()>;

// The transports: V4L2 (this platform's) and libusb.
std::unique_ptr<UvcControlTransport> makeUvcV4l2Transport();
std::unique_ptr<UvcControlTransport> makeUvcLibusbTransport();
