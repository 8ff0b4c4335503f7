#pragma once
// The UVC control transport over libusb: its own context, the first device
// of the vendor and product id, the video-control interface of its active
// configuration, and class requests on the default pipe.
#include <libusb.h>

#include "camera/uvc/uvc_transport.h"

class UvcLibusbTransport : public UvcControlTransport {
  public:
    // A request that the device leaves unanswered fails after this long.
    static constexpr unsigned kRequestTimeoutMs = 1000;

    UvcLibusbTransport();
    ~UvcLibusbTransport() override;
    UvcLibusbTransport(const UvcLibusbTransport&) = delete;
    UvcLibusbTransport& operator=(const UvcLibusbTransport&) = delete;

    UvcTransportOpening open(uint16_t vendorId, uint16_t productId) override;
    bool controlRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                        uint16_t wLength, uint8_t* data) override;

  private:
    void close();

    libusb_context* m_context = nullptr;
    libusb_device_handle* m_handle = nullptr;
    int m_claimed = -1;  // the interface claimed, -1 none
};
