#pragma once
// The identifier of a camera on the USB bus: "zx-bus-address-vid-pid".
#include <cstdint>

namespace vandrel {

struct UsbIdentifier {
    uint16_t bus = 0, address = 0, vendorId = 0, productId = 0;
};

// Reads "zx-%hu-%hu-%hu-%hu"; false when fewer than four numbers are there.
bool ParseUsbIdentifier(const char* identifier, UsbIdentifier& out);

}  // namespace vandrel
