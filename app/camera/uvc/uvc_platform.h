#pragma once
// What a UVC device object is made with: the capture backend that lists and
// opens the capture devices, and the factory of control transports.
#include "camera/uvc/uvc_capture_backend.h"
#include "camera/uvc/uvc_transport.h"

struct UvcPlatform {
    UvcCaptureBackend& backend;
    UvcTransportFactory transports;
};

// This platform's: the process's frame generator over the USB bus and the
// libusb transport.
UvcPlatform defaultUvcPlatform();
