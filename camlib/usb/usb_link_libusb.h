#pragma once
// The Linux tree's USB link (see usb/usb_link.h): the device's own libusb
// context and handle, the bulk transfers of the frame read with their
// buffers, and the transfer of the event pipe.
#include <array>
#include <cstdint>
#include <mutex>

#include "base/kernel_features.h"
#include "usb/libusb_handles.h"
#include "vandrelcam.h"

namespace vandrel {

class UsbLink {
  public:
    // libusb status to HRESULT; 0 and positive values are not statuses (0x80004005).
    static HRESULT UsbErrorToHr(int status);

    // A device is open.
    bool Linked() const { return handle_ != nullptr; }
    // The bulk buffer of a transfer slot.
    uint8_t* SlotData(uint32_t slot) const { return buffers_[slot].data(); }

    // Handles the events of the device's context for at most `timeoutMs`
    // (transfer completions run here). Every event wait of the library on this
    // context goes through it; see usb/event_pump.h.
    int HandleEvents(uint32_t timeoutMs, int* completed = nullptr);

    // Whether the running kernel supports zero-copy transfers (the load-time
    // check). Device memory is then tried unless the settings forbid it
    // ("zerocopy=0") or the transfer size is not a whole number of packets.
    void SetKernelZeroCopy(bool supported) { kernelZeroCopy_ = supported; }

    libusb_context* Context() const { return context_.get(); }
    libusb_device_handle* Handle() const { return handle_.get(); }
    // Allocated bulk transfers and their buffers (the frame read's slots).
    libusb_transfer* Transfer(uint32_t slot) const { return transfers_[slot].get(); }
    const BulkBuffer& Buffer(uint32_t slot) const { return buffers_[slot]; }
    libusb_transfer* PipeTransfer() const { return pipeTransfer_.get(); }

  protected:
    UsbContext context_;
    UsbHandle handle_;
    UsbTransfer pipeTransfer_;
    std::mutex pipeTransferMutex_;  // held while a pipe read uses pipeTransfer_
    std::array<UsbTransfer, kUsbTransferSlots> transfers_;
    std::array<BulkBuffer, kUsbTransferSlots> buffers_;
    bool kernelZeroCopy_ = g_zeroCopySupported;
};

}  // namespace vandrel
