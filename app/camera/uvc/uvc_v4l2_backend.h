#pragma once
// The Linux capture backend over V4L2 (through libv4l2): one capture device
// per video-class camera V4L2 shows, its unique id ending in the eight hex
// digits of the vendor and product id, its formats the device's own frame
// sizes of each pixel format it gives. A Motion-JPEG format streams as it
// comes (the capture object decodes it); any other is asked of libv4l2 as
// packed RGB, which it converts from what the camera sends. Frames stream
// from memory-mapped buffers on a worker thread of the device; a camera that
// goes away ends the stream (isRunning turns false), it does not hang it.
#include "camera/uvc/uvc_capture_backend.h"

class UvcV4l2Backend : public UvcCaptureBackend {
  public:
    std::vector<UvcCaptureDeviceInfo> devices() override;
    std::unique_ptr<UvcCaptureDevice> open(const std::string& uniqueId) override;
};
