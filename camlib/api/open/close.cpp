// Close: stops the stream, closes the device and deletes the camera object.
// On one of the camera's own stream threads (a callback) it is refused: the
// thread would join itself and the object would vanish under it.
#include "api/camera/base_impl.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {

void BaseImpl::Close() {
    VLOG_DEBUG("%s: <--", "close");
    if (OnStreamThread()) {
        VLOG_ERROR("%s: wrong thread, the handle stays open", "close");
        return;
    }
    pipeRead_ = 0;
    if (HasModelFlag(MF_ACCESSORY)) {
        if (usb_) usb_->CloseUSB();
    } else {
        stop();
    }
    // The lens controller's thread ends with it, before the device closes.
    lens_.reset();
    if (usb_) {
        // Older firmware was closed by stop.
        if (usb_->QueryRevision() >= usbproto::kNewFirmwareRevision) usb_->CloseUSB();
        usb_->DelHandle();
    } else if (device_) {
        device_->close();
    }
    delete this;
    VLOG_DEBUG("%s: -->", "close");
}

}  // namespace vandrel
