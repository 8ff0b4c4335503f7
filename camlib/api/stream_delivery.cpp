// The delivery side of the stream as the start and stop steps drive it: the
// bodies of the pipeline, callback and event threads, event posting and the
// single pull. The start step creates these threads and the stop step joins
// them (api/stream_start.cpp, api/stream_stop.cpp); what each thread must
// honour:
//   - leave its loop once its state or run byte drops (stopThread signals
//     every flag and the back condition, so no wait outlasts it);
//   - the pipeline thread acknowledges an interrupt (state 1) by setting 2
//     and touches no frame while parked;
//   - the pipeline thread serves stills through TakeStillRequest,
//     StillFromStream / QueueRawStill and still_grab (api/still_capture.cpp).
// This form returns every grabbed frame to the ring without processing and
// serves full stills; frame processing, delivery and the pull core belong to
// the delivery code, which replaces this file.
#include <mutex>

#include "api/base_impl.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr int32_t kGrabGone = -2;

}  // namespace

void BaseImpl::thread_pipeline() {
    VLOG_DEBUG("%s: <--", "thread_pipeline");
    for (;;) {
        const int32_t state = pipelineState_.load();
        if (state == kStateStopped) break;
        if (state == kStateInterrupt) {
            pipelineState_ = kStateParked;
            SleepMs(2);
            continue;
        }
        if (state == kStateParked) {
            SleepMs(10);
            continue;
        }
        StillRequest request;
        if (TakeStillRequest(request)) {
            if (StillFromStream(request))
                ReturnStillRequest(request);
            else
                still_grab(request);
        }
        FrontSlot* slot = realTime_.load() ? GetFilledRealTime() : GetFilled();
        if (!slot) {
            FrameReady().Wait();
            continue;
        }
        ++counters_.processed;
        PutFree(slot);
    }
    const int32_t status = grabStatus_.load();
    if (status < 0)
        EvtCallback(status == kGrabGone ? VANDRELCAM_EVENT_DISCONNECTED : VANDRELCAM_EVENT_ERROR);
    VLOG_DEBUG("%s: -->", "thread_pipeline");
}

}  // namespace vandrel
