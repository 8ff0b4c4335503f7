/*
 * Counts streaming threads under a mutex, so the camera's start at the first and its stop at the
 * last cannot overlap.
 */
#include "dshow/filter/camera_starter.h"

#include "api/exports/api_trace.h"

namespace vandrel::dshow {

bool CameraStarter::StartStreaming(ICam* camera, SampleClock& clock, uint32_t nowTick) {
    if (!camera) return true;
    std::lock_guard<std::mutex> hold(lock_);
    // Later starters return before the reset below, leaving the clock they pass in untouched.
    if (++count_ > 1) return true;
    if (camera->start(StreamCallbacks{}) < 0) return false;
    clock = SampleClock{0, nowTick};
    return true;
}

void CameraStarter::StopStreaming(ICam* camera) {
    if (!camera) return;
    std::lock_guard<std::mutex> hold(lock_);
    if (--count_ != 0) return;
    VTRACE("Orvixcam_Stop", "%p", static_cast<void*>(camera));
    camera->stop();
}

int32_t CameraStarter::StartCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
}

}  // namespace vandrel::dshow
