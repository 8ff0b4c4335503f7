/*
 * Folds the libusb codes for input/output errors, missing devices and time-outs into one general
 * failure; a code without a case of its own, such as LIBUSB_ERROR_PIPE, becomes E_FAIL.
 */
#include "usb/usb_result.h"

#include <libusb.h>

namespace vandrel {

HRESULT UsbStatusToHresult(int status) {
    // A byte count is lost here: 64 becomes S_OK.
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

}  // namespace vandrel
