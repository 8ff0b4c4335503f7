// Data pipes beside the image stream over libusb: a bulk IN read that a stop
// can break (the event thread blocks in it) and a bulk OUT write.
#include <climits>

#include "base/log.h"
#include "usb/cusb.h"
#include "usb/event_pump.h"
#include "usb/usb_result.h"

namespace vandrel {
namespace {

constexpr uint32_t kEventSliceMs = 250;

void LIBUSB_CALL OnPipeDone(libusb_transfer* transfer) {
    MarkCompleted(transfer->user_data);
}

}  // namespace

HRESULT CUsb::ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) {
    if (!handle_ || !pipeTransfer_) return E_UNEXPECTED;
    if (length > INT_MAX || (length && !buffer)) return E_INVALIDARG;
    // Only this thread could complete the read, and it is inside a callback.
    if (InsideUsbEvents(context_.get())) return UsbErrorToHr(LIBUSB_ERROR_BUSY);

    const auto endpoint = static_cast<unsigned char>(pipe | 0x80);
    // The reads share the transfer made at open; a read while it is in use
    // (a host's beside the event thread's) has one of its own.
    std::unique_lock<std::mutex> shared(pipeTransferMutex_, std::try_to_lock);
    UsbTransfer own;
    libusb_transfer* transfer = pipeTransfer_.get();
    if (!shared.owns_lock()) {
        own.reset(libusb_alloc_transfer(0));
        if (!own) return E_OUTOFMEMORY;
        transfer = own.get();
    }
    int completed = 0;
    libusb_fill_bulk_transfer(transfer, handle_.get(), endpoint,
                              static_cast<unsigned char*>(buffer), static_cast<int>(length),
                              OnPipeDone, &completed, 0);
    const int submitted = libusb_submit_transfer(transfer);
    if (submitted < 0) return UsbErrorToHr(submitted);

    bool cancelled = false;
    while (!IsCompleted(completed)) {
        HandleEvents(kEventSliceMs, &completed);
        if (!IsCompleted(completed) && !cancelled && running && !running->load()) {
            libusb_cancel_transfer(transfer);
            VLOG_DEBUG("%s: cancel", "ReadPipe");
            cancelled = true;
        }
    }
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED) return transfer->actual_length;
    VLOG_DEBUG("%s: status = %u(%s)", "ReadPipe", static_cast<unsigned>(transfer->status),
               TransferStatusName(transfer->status));
    if ((!running || running->load()) && transfer->status == LIBUSB_TRANSFER_STALL) {
        VLOG_DEBUG("%s: clear halt = %u", "ReadPipe", static_cast<unsigned>(pipe));
        libusb_clear_halt(handle_.get(), endpoint);
    }
    return E_UNEXPECTED;
}

HRESULT CUsb::WritePipe(uint8_t endpoint, const void* buffer, uint32_t length) {
    VLOG_VERBOSE("%s: %u, %p, %u", "WritePipe", static_cast<unsigned>(endpoint), buffer, length);
    if (!handle_) return E_UNEXPECTED;
    if (length > INT_MAX || (length && !buffer)) return E_INVALIDARG;
    if (InsideUsbEvents(context_.get())) return UsbErrorToHr(LIBUSB_ERROR_BUSY);
    UsbTransfer transfer(libusb_alloc_transfer(0));
    if (!transfer) return E_OUTOFMEMORY;
    int completed = 0;
    libusb_fill_bulk_transfer(transfer.get(), handle_.get(), endpoint,
                              static_cast<unsigned char*>(const_cast<void*>(buffer)),
                              static_cast<int>(length), OnPipeDone, &completed, 0);
    const int result = RunSynchronously(transfer.get(), completed);
    return result >= 0 ? static_cast<HRESULT>(result) : UsbErrorToHr(result);
}

}  // namespace vandrel
