#pragma once
// Opening a camera's USB device by its identifier "zx-bus-address-vid-pid"
// through libusb.
#include <cstdint>

#include "usb/libusb_handles.h"
#include "usb/usb_identifier.h"
#include "vandrelcam.h"

namespace vandrel {

// Opens the device at the identifier's bus and address with a new context,
// switches on automatic detach of a system driver and claims interface 0.
// The device must carry the identifier's vendor and product id (vendor id 0
// stands for the family's vendor): after a replug or an address reuse another
// device may sit at that address, and it is neither opened nor claimed
// (0x8007001F). The context stays with the caller also on failure.
HRESULT usb_open(const char* identifier, UsbContext& context, UsbHandle& handle, uint16_t& vendorId,
                 uint16_t& productId);

}  // namespace vandrel
