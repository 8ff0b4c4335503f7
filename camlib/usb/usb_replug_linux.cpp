/*
 * Opens the camera through usb_open, resets its port and closes the handle straight after,
 * whatever the reset returned.
 */
#include "usb/usb_replug.h"

#include <libusb.h>

#include "base/log.h"
#include "usb/libusb_handles.h"
#include "usb/usb_open.h"
#include "usb/usb_result.h"

namespace vandrel {
namespace {

// Both codes end in the same HRESULT, so the change shows only in the log.
int ResetPort(libusb_device_handle* handle) {
    const int status = libusb_reset_device(handle);
    // A device libusb cannot find for the reset is as good as gone.
    return status == LIBUSB_ERROR_NOT_FOUND ? LIBUSB_ERROR_NO_DEVICE : status;
}

}  // namespace

HRESULT ReplugById(const char* identifier) {
    // Declared before the handle so that it is destroyed after it; libusb needs handles closed
    // before their context exits.
    UsbContext context;
    UsbHandle handle;
    uint16_t vendorId = 0, productId = 0;
    const HRESULT opened = usb_open(identifier, context, handle, vendorId, productId);
    if (opened < 0) {
        VLOG_ERROR("%s: open failed, hr = 0x%08x", "replug", static_cast<unsigned>(opened));
        return opened;
    }
    if (!handle) return opened;
    const int status = ResetPort(handle.get());
    handle.reset();
    VLOG_DEBUG("%s: reset, ret = %d", "replug", status);
    return status < 0 ? UsbStatusToHresult(status) : 1;
}

}  // namespace vandrel
