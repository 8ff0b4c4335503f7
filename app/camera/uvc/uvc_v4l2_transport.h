#pragma once
// The UVC control transport over V4L2: the first camera of the vendor and
// product id that V4L2 shows, its video-control interface from the USB
// descriptors sysfs holds, and its class requests. A request to a standard
// control of the camera terminal or the processing unit becomes the
// kernel's control of that meaning (VIDIOC_QUERYCTRL for the minimum,
// maximum and default, VIDIOC_G_CTRL and VIDIOC_S_CTRL for the current
// value); raw requests (extension units, the index/value tunnels) go to the
// camera as they are through UVCIOC_CTRL_QUERY.
#include "camera/uvc/uvc_descriptors.h"
#include "camera/uvc/uvc_transport.h"
#include "camera/uvc/uvc_v4l2_controls.h"
#include "camera/uvc/uvc_v4l2_nodes.h"

class UvcV4l2Transport : public UvcControlTransport {
  public:
    UvcTransportOpening open(uint16_t vendorId, uint16_t productId) override;
    bool controlRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                        uint16_t wLength, uint8_t* data) override;
    bool rawRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                    uint16_t wLength, uint8_t* data) override;

  private:
    // The control of the table at that unit and selector.
    std::optional<UvcControl> controlAt(uint8_t unit, uint8_t selector) const;
    // One of the kernel's values of a control: current, minimum, maximum or
    // default, by the UVC request code.
    bool read(uint32_t id, uint8_t request, int64_t& value) const;
    bool write(uint32_t id, int64_t value) const;
    bool readWire(const UvcV4l2Control& control, uint8_t request, int64_t& wire) const;
    bool writeWire(const UvcV4l2Control& control, int64_t wire, int length) const;

    V4l2Node m_node;
    UvcEntityIds m_ids;
};
