/*
 * Translates libusb results in two stages: TransferResult brings a finished asynchronous transfer
 * into the form of a synchronous call, a byte count or a negative error, and UsbStatusToHresult
 * turns such a value into an HRESULT. A stalled transfer thus becomes LIBUSB_ERROR_PIPE and then
 * E_FAIL. TransferStatusName serves logging and takes the transfer status, not the error code.
 */
#include "usb/usb_result.h"

#include <libusb.h>

namespace vandrel {

HRESULT UsbStatusToHresult(int status) {
    if (status >= 0) return S_OK;
    switch (status) {
        case LIBUSB_ERROR_IO:
        case LIBUSB_ERROR_NO_DEVICE:
        case LIBUSB_ERROR_NOT_FOUND:
        case LIBUSB_ERROR_TIMEOUT:
            return VANDRELCAM_E_GEN_FAILURE;
        case LIBUSB_ERROR_INVALID_PARAM:
            return E_INVALIDARG;
        case LIBUSB_ERROR_ACCESS:
            return E_ACCESSDENIED;
        case LIBUSB_ERROR_BUSY:
            return VANDRELCAM_E_BUSY;
        case LIBUSB_ERROR_NO_MEM:
            return E_OUTOFMEMORY;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return E_NOTIMPL;
        default:
            return E_FAIL;
    }
}

int TransferResult(const libusb_transfer& transfer) {
    switch (transfer.status) {
        case LIBUSB_TRANSFER_COMPLETED:
            // May be less than the requested length, or 0; both still count as success.
            return transfer.actual_length;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return LIBUSB_ERROR_TIMEOUT;
        case LIBUSB_TRANSFER_STALL:
            return LIBUSB_ERROR_PIPE;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return LIBUSB_ERROR_NO_DEVICE;
        case LIBUSB_TRANSFER_OVERFLOW:
            return LIBUSB_ERROR_OVERFLOW;
        case LIBUSB_TRANSFER_ERROR:
        // A cancelled transfer looks like an I/O error from here on; a caller that must tell them
        // apart has to read transfer.status.
        case LIBUSB_TRANSFER_CANCELLED:
            return LIBUSB_ERROR_IO;
        default:
            return LIBUSB_ERROR_OTHER;
    }
}

// Returns string literals, so the text stays valid and is not to be freed.
const char* TransferStatusName(int status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return "completed";
        case LIBUSB_TRANSFER_ERROR:
            return "error";
        case LIBUSB_TRANSFER_TIMED_OUT:
            return "timeout";
        case LIBUSB_TRANSFER_CANCELLED:
            return "canceled";
        case LIBUSB_TRANSFER_STALL:
            return "stall";
        case LIBUSB_TRANSFER_NO_DEVICE:
            return "nodevice";
        case LIBUSB_TRANSFER_OVERFLOW:
            return "overflow";
        default:
            return "unknown";
    }
}

}  // namespace vandrel
