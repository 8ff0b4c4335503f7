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

constexpr uint32_t kPrivateEventMask = 0xFF000000u;
constexpr uint32_t kEventCameraLost = 0x8007001Fu;
constexpr int32_t kGrabGone = -2;
constexpr uint32_t kEventPipe = 2;
constexpr uint32_t kEventRecordBytes = 256;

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

void BaseImpl::EvtCallback(uint32_t code) {
    VLOG_DEBUG("%s: 0x%x", "EvtCallback", code);
    if (code == VANDRELCAM_EVENT_IMAGE) {
        ++counters_.imageEvents;
    } else if (code == VANDRELCAM_EVENT_STILLIMAGE) {
        ++counters_.stillEvents;
    } else if (code & kPrivateEventMask) {
        VLOG_DEBUG("%s: 0x%x", "PrivateEvent", code);
        if (code == kEventCameraLost) cameraLost_ = 1;
        return;
    }
    if (threads_.Runs(StreamThread::kCallback)) {
        {
            std::lock_guard<std::mutex> lock(eventMutex_);
            eventQueue_.push_back(code);
        }
        if (callbackFlag_) callbackFlag_->Signal();
        return;
    }
    if (callbacks_.event) callbacks_.event(code, callbacks_.eventContext);
}

void BaseImpl::thread_callback() {
    VLOG_DEBUG("%s: <--", "thread_callback");
    while (callbackLoopRun_.load()) {
        uint32_t code = 0;
        {
            std::unique_lock<std::mutex> lock(eventMutex_);
            if (eventQueue_.empty()) {
                lock.unlock();
                if (callbackFlag_) callbackFlag_->Wait();
                continue;
            }
            code = eventQueue_.front();
            eventQueue_.pop_front();
        }
        if (callbacks_.event) callbacks_.event(code, callbacks_.eventContext);
    }
    VLOG_DEBUG("%s: -->", "thread_callback");
}

void BaseImpl::thread_event() {
    VLOG_DEBUG("%s: <--", "thread_event");
    uint8_t record[kEventRecordBytes];
    while (eventThreadRun_.load()) {
        const HRESULT hr = device_->ReadPipe(kEventPipe, record, sizeof record, &eventThreadRun_);
        if (!eventThreadRun_.load()) break;
        if (hr < 0) {
            VLOG_ERROR("%s: hr = 0x%08x", "thread_event", static_cast<unsigned>(hr));
            if (hr == E_INVALIDARG) break;
            SleepMs(2);
            continue;
        }
        if (hr == 0 || record[0] == 0xFF) continue;
        switch (record[0]) {
            case 1:
                EvtCallback(VANDRELCAM_EVENT_EXPO_START);
                break;
            case 2:
                EvtCallback(VANDRELCAM_EVENT_EXPO_STOP);
                break;
            case 3:
                EvtCallback(VANDRELCAM_EVENT_TRIGGER_ALLOW);
                break;
            case 4:
                EvtCallback(VANDRELCAM_EVENT_TRIGGER_IN);
                break;
            case 0xEE:
                EvtCallback(VANDRELCAM_EVENT_DEVICE_STATUS);
                break;
            default:
                VLOG_DEBUG("%s: 0x%hhx", "thread_event", record[0]);
                break;
        }
    }
    VLOG_DEBUG("%s: -->", "thread_event");
}

HRESULT BaseImpl::PullImageV3(void* buffer, int32_t still, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV3* info) {
    (void)buffer, (void)still, (void)bits, (void)rowPitch, (void)info;
    return E_PENDING;
}

}  // namespace vandrel
