// The pipeline thread: takes each filled front buffer, serves still
// requests, and delivers the frame in the mode the start installed (a push
// callback on this thread, or the pull queue and event 4).
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr int32_t kGrabGone = -2;
constexpr int32_t kGrabReadError = -1;

// The upper 16 bits hold the scheduling policy and the lower 16 the priority: 0x00010032 asks for
// policy 1 at priority 50. A negative value keeps the thread's scheduling, and a refused request
// is ignored.
void ApplyPipelinePriority(int32_t value) {
    if (value < 0) return;
    sched_param param{};
    param.sched_priority = value & 0xFFFF;
    pthread_setschedparam(pthread_self(), value >> 16, &param);
}

}  // namespace

void BaseImpl::thread_pipeline() {
    VLOG_DEBUG("%s: <--", "thread_pipeline");
    DeliveryLoop();
    VLOG_DEBUG("%s: -->", "thread_pipeline");
}

// Sized for the full resolution, so a cropped or binned frame fits too.
size_t BaseImpl::OutputBufferBytes() const {
    const OrvixcamResolution res = ModelInfo()->res[resIndex_];
    return BackBufferSize(res, pipeline_ ? pipeline_->OutputBits() : 24);
}

// Each pass checks the state first, then takes a still request, then a front buffer. A request
// taken for the stream is put back whenever the pass ends without a frame to serve it.
void BaseImpl::DeliveryLoop() {
    ApplyPipelinePriority(threadPriority_);
    for (;;) {
        const int32_t state = pipelineState_.load();
        if (state == kStateStopped || grabStatus_.load() < 0) break;
        // The move to parked happens at the top of a pass, when this thread holds no front buffer.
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
        bool streamStill = false;
        if (TakeStillRequest(request)) {
            // True means the next stream frame can serve the request; otherwise still_grab carries
            // it out right away.
            if (StillFromStream(request))
                streamStill = true;
            else
                still_grab(request);
        }
        if (paused_.load()) {
            if (streamStill) ReturnStillRequest(request);
            // Filled buffers go back to the ring during a pause, so no old frames pile up for the
            // time after it.
            ReturnAllFilled();
            FrameReady().Wait();
            continue;
        }
        // Triggered frames are taken in order whatever the real-time setting.
        const bool inOrder = realTime_.load() == 0 || (device_ && device_->TriggerMode() != 0);
        FrontSlot* slot = inOrder ? GetFilled() : GetFilledRealTime();
        if (!slot) {
            if (streamStill) ReturnStillRequest(request);
            FrameReady().Wait();
            continue;
        }
        if (streamStill) {
            DeliverStreamStill(*slot, request);
            PutFree(slot);
            continue;
        }
        const bool delivered = PullMode() ? DeliverPull(*slot, false) : DeliverPush(*slot, false);
        // On false DeliverPull has already put the slot back among the filled ones; freeing it as
        // well would lose the frame.
        if (delivered) PutFree(slot);
    }
    ReportStreamEnd();
}

// Returns true on every path, dropped frames included, so the loop frees the slot. Stills and
// triggered frames are exempt from the rate limit.
bool BaseImpl::DeliverPush(FrontSlot& slot, bool still) {
    const bool unlimited = still || (device_ && device_->TriggerMode() != 0);
    if (!AdmitDelivery(ClockGetTime(), !unlimited)) {
        CallFrameHook(slot);
        return true;
    }
    // The host supplies the buffers for this frame, and a null output declines it. Its size is
    // unknown here: SIZE_MAX switches off the capacity test in DeliverFrame, so the host must
    // provide enough room.
    if (callbacks_.stillBuffers) {
        void* output = nullptr;
        void* rawCopy = nullptr;
        void* second = nullptr;
        callbacks_.stillBuffers(still ? 1 : 0, &output, &rawCopy, &second, callbacks_.dataContext);
        if (output)
            DeliverFrame(slot, static_cast<uint8_t*>(output), SIZE_MAX, second, rawCopy, still,
                         nullptr);
        return true;
    }
    const OrvixcamResolution res = ModelInfo()->res[resIndex_];
    // Raw output of up to three bytes a pixel must fit as well.
    const size_t bytes = std::max<size_t>(OutputBufferBytes(), size_t{3} * res.width * res.height);
    // The buffer is kept between frames and replaced only when a larger one is needed.
    if (!pushBuffer_ || pushBufferBytes_ < bytes) {
        pushBuffer_ = AllocateAligned(bytes);
        if (!pushBuffer_) {
            GrabError(kGrabReadError);
            return true;
        }
        std::memset(pushBuffer_.get(), 0, bytes);
        pushBufferBytes_ = bytes;
    }
    DeliverFrame(slot, static_cast<uint8_t*>(pushBuffer_.get()), pushBufferBytes_, nullptr, nullptr,
                 still, nullptr);
    return true;
}

// False means one thing: the frame was put back for a later pass. The limiter is asked before a
// back buffer is taken, so a held-back frame never ties one up.
bool BaseImpl::DeliverPull(FrontSlot& slot, bool still) {
    const bool unlimited = still || (device_ && device_->TriggerMode() != 0);
    if (!unlimited && !LimiterPasses(ClockGetTime())) {
        CallFrameHook(slot);
        return true;
    }
    FrameQueueEntry entry =
        queues_.GetBackBuffer(pipelineState_, kStateRunning, counters_.backWaits);
    if (!entry.buffer) {
        // Stopping or parking: the frame waits for the next pass. While
        // running it is a back buffer whose allocation failed: it is dropped
        // and the frame with it.
        if (pipelineState_.load() == kStateRunning) return true;
        UngetFilled(&slot);
        // Without the signal, a wait on FrameReady could sleep although the returned frame is
        // there.
        FrameReady().Signal();
        return false;
    }
    // Counted once a back buffer is in hand, so a frame that was put back is not counted on that
    // pass.
    CountDelivered(ClockGetTime());
    uint8_t* output = static_cast<uint8_t*>(entry.buffer.get());
    // On success the entry has moved into the queue; on failure it still owns its buffer, which
    // goes back to the pool.
    if (!DeliverFrame(slot, output, OutputBufferBytes(), nullptr, nullptr, still, &entry) &&
        entry.buffer)
        queues_.ReturnBack(std::move(entry));
    return true;
}

// Serves one frame of the request and puts the rest back: a count of 3 returns as 2. A frame that
// could not be prepared uses up one as well. Raw stills go to callbacks straight from the slot,
// without a copy.
void BaseImpl::DeliverStreamStill(FrontSlot& slot, const StillRequest& request) {
    StillRequest rest = request;
    slot.info.flag |= VANDRELCAM_FRAMEINFO_FLAG_STILL;
    if (rest.raw || RawOption()) {
        OrvixcamImageHeader header{};
        int32_t pair[4] = {0, 0, 0, 0};
        if (!FillRawHeader(slot, header, pair)) {
            if (--rest.count > 0) ReturnStillRequest(rest);
            return;
        }
        // Uses the size FillRawHeader has just stored, after crop and binning.
        const uint32_t bytes = static_cast<uint32_t>(slot.info.width) * slot.info.height *
                               PixelFormatOf(slot.pixelFormat).rawBytes;
        const bool running = pipelineState_.load() == kStateRunning;
        if (callbacks_.ext) {
            if (running)
                callbacks_.ext(nullptr, &header, 1, slot.data, nullptr, &slot.info,
                               slot.pixelFormat,
                               GetFourCC(slot.pixelFormat, slot.roi.left, slot.roi.top), nullptr,
                               callbacks_.dataContext);
        } else if (callbacks_.v3) {
            const OrvixcamFrameInfoV3 v3 = LeadingInfoV3(slot.info);
            if (running) callbacks_.v3(slot.data, &v3, 1, callbacks_.dataContext);
        } else if (callbacks_.v2) {
            OrvixcamFrameInfoV2 v2{};
            std::memcpy(&v2, &slot.info, sizeof v2);
            if (running) callbacks_.v2(slot.data, &v2, 1, callbacks_.dataContext);
        } else if (callbacks_.header) {
            if (pipelineState_.load() != kStateStopped)
                callbacks_.header(slot.data, &header, 1, callbacks_.dataContext);
        } else {
            QueueRawStill(slot.data, bytes, slot.info, slot.pixelFormat);
        }
    } else if (PullMode()) {
        DeliverPull(slot, true);
    } else {
        DeliverPush(slot, true);
    }
    if (--rest.count > 0) ReturnStillRequest(rest);
}

// A status of zero or more is an ordinary stop and stays silent. Otherwise the callback gets null
// data as the end mark, followed by the event: -2 reports a disconnect, other negative values an
// error.
void BaseImpl::ReportStreamEnd() {
    const int32_t status = grabStatus_.load();
    if (status >= 0) return;
    void* const context = callbacks_.dataContext;
    if (callbacks_.ext)
        callbacks_.ext(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, context);
    else if (callbacks_.v3)
        callbacks_.v3(nullptr, nullptr, 0, context);
    else if (callbacks_.v2)
        callbacks_.v2(nullptr, nullptr, 0, context);
    else if (callbacks_.header)
        callbacks_.header(nullptr, nullptr, 0, context);
    EvtCallback(status == kGrabGone ? VANDRELCAM_EVENT_DISCONNECTED : VANDRELCAM_EVENT_ERROR);
}

}  // namespace vandrel
