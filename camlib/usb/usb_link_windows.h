#pragma once
// The Windows tree's USB link (see usb/usb_link.h): no device is ever open.
// Its transport statuses are HRESULTs.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

class UsbLink {
  public:
    // A transport status as HRESULT: the failure itself; 0 and positive
    // values are not statuses (0x80004005).
    static HRESULT UsbErrorToHr(int status) { return status < 0 ? status : E_FAIL; }

    // A device is open.
    bool Linked() const { return false; }
    // The bulk buffer of a transfer slot.
    uint8_t* SlotData(uint32_t) const { return nullptr; }
};

}  // namespace vandrel
