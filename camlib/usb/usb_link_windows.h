#pragma once
// The Windows tree's USB link (see usb/usb_link.h): the device's transport
// of the Windows layer (the cameras' own driver or WinUSB, win/usb_device_link.h)
// and the frame read's counters. Its transport statuses are HRESULTs.
#include <cstdint>
#include <memory>

#include "vandrelcam.h"
#include "win/usb_device_link.h"
#include "win/usb_grab_loop.h"

namespace vandrel {

class UsbLink {
  public:
    // A transport status as HRESULT: the failure itself; 0 and positive
    // values are not statuses (0x80004005).
    static HRESULT UsbErrorToHr(int status) { return status < 0 ? status : E_FAIL; }

    // A device is open.
    bool Linked() const { return link_ && link_->IsOpen(); }
    // The bulk buffer of a transfer slot.
    uint8_t* SlotData(uint32_t slot) const { return link_ ? link_->SlotData(slot) : nullptr; }

  protected:
    std::unique_ptr<win::UsbDeviceLink> link_;
    win::GrabCounters grab_;
};

}  // namespace vandrel
