#pragma once
// What a UVC device object is made with: the capture backend that lists and
// opens the capture devices, and the factory of control transports.
#include "camera/uvc/uvc_capture_backend.h"
#include "camera/uvc/uvc_transport.h"

struct UvcPlatform {
    UvcCaptureBackend& backend;
    UvcTransportFactory transports;
};

// This platform's: V4L2 for the frames and the controls. The frame
// generator over the USB bus and the libusb transport are handed in where
// they are wanted instead.
UvcPlatform defaultUvcPlatform();
