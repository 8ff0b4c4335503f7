/*
 * Parses into a local first, so out keeps its old value on failure; text after the fourth number
 * is ignored.
 */
#include "usb/usb_identifier.h"

#include <cstdio>

namespace vandrel {

bool ParseUsbIdentifier(const char* identifier, UsbIdentifier& out) {
    if (!identifier) return false;
    UsbIdentifier id;
    if (sscanf(identifier, "zx-%hu-%hu-%hu-%hu", &id.bus, &id.address, &id.vendorId,
               &id.productId) < 4)
        return false;
    out = id;
    return true;
}

}  // namespace vandrel
