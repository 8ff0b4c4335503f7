#pragma once
// The camera's start and stop for the filter's pins: the first streaming
// thread starts it in pull mode (no callbacks), the last one to end stops
// it; the count and the camera's start and stop are under one lock of their
// own (not the filter's state lock).
#include <cstdint>
#include <mutex>

#include "api/camera/camera_interfaces.h"
#include "dshow/filter/sample_clock.h"

namespace vandrel::dshow {

class CameraStarter {
  public:
    // True without a camera, or when the camera runs (a first start resets
    // `clock` to stream time 0 at `nowTick`); false when it did not start.
    // The count stays up on failure: the thread's clean-up takes it back.
    bool StartStreaming(ICam* camera, SampleClock& clock, uint32_t nowTick);
    void StopStreaming(ICam* camera);
    int32_t StartCount();

  private:
    std::mutex lock_;
    int32_t count_ = 0;
};

}  // namespace vandrel::dshow
