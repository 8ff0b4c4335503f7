// The grab thread of a USB camera: takes a free front buffer, has the
// pipeline object read one frame into it, runs the automatic-exposure step
// and queues the buffer for the pipeline thread. It watches the no-frame
// time-out, emulates the trigger where the model has none, and ends the
// stream on a grab error. Nothing is allocated per frame.
#include <pthread.h>

#include <algorithm>

#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

constexpr uint32_t kParkedSleepMs = 10;
constexpr uint32_t kInterruptSleepMs = 2;
constexpr uint32_t kNoFrameBaseMs = 2000;
constexpr uint32_t kNoFrameLimitMax = 0xFFFFFFFEu;

enum GrabResult : int32_t {
    kGrabNoPacket = -3,
    kGrabGone = -2,
    kGrabReadError = -1,
    kGrabNone = 0,
    kGrabFrame = 1,
};

void ApplyThreadPriority(int32_t value) {
    if (value < 0) return;
    sched_param param{};
    param.sched_priority = value & 0xFFFF;
    pthread_setschedparam(pthread_self(), value >> 16, &param);
}

}  // namespace

uint32_t BaseImpl::NoFrameLimit(uint32_t option, uint64_t longestExposureUs) {
    if (option != 1) return option;
    // In 64 bits: exposures of an hour and more must not wrap the limit.
    const uint64_t limit = kNoFrameBaseMs + 2 * longestExposureUs / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(limit, kNoFrameLimitMax));
}

void BaseImpl::GrabError(int32_t code) {
    VLOG_ERROR("%s: %d", "GrabError", code);
    grabStatus_ = code;
    stopThread();
}

GrabStats BaseImpl::get_GrabStats() const {
    GrabStats stats;
    LinkStats link;
    if (device_) device_->GetLinkStats(link);
    if (HasModelFlag(MF_NETWORK)) {
        stats.netReceived = link.netPackets;
        stats.netLost = link.netLost;
        return stats;
    }
    stats.grabOk = counters_.grabOk.load();
    stats.grabRetry = counters_.grabRetry.load();
    stats.grabError = counters_.grabError.load();
    stats.lastSequenceGap = counters_.lastSequenceGap.load();
    stats.directRetry = link.resyncs;
    stats.badPacket = link.badPackets;
    return stats;
}

void BaseImpl::thread_grab() {
    VLOG_DEBUG("%s: <--", "thread_grab");
    ApplyThreadPriority(threadPriority_);
    while (GrabOneFrame() == GrabStep::kContinue) {
    }
    VLOG_DEBUG("%s: -->", "thread_grab");
}

BaseImpl::GrabStep BaseImpl::GrabOneFrame() {
    const int32_t state = grabState_.load();
    if (state == kStateStopped) return GrabStep::kLeave;
    if (state == kStateInterrupt) {
        grabState_ = kStateParked;
        SleepMs(kInterruptSleepMs);
        return GrabStep::kContinue;
    }
    if (paused_.load() || state == kStateParked) {
        SleepMs(kParkedSleepMs);
        return GrabStep::kContinue;
    }

    bool creditTaken = false;
    if (!HasModelFlag(MF_TRIGGER_SOFT | MF_TRIGGER_EXT) && device_->TriggerMode() != 0) {
        // A credit is taken only while there is one, so a Trigger meanwhile
        // sets exactly the count it was given.
        int32_t credits = triggerCredits_.load();
        while (credits > 0 && !triggerCredits_.compare_exchange_weak(credits, credits - 1)) {
        }
        if (credits <= 0) {
            if (triggerFlag_) triggerFlag_->Wait();
            return GrabStep::kContinue;
        }
        creditTaken = true;
    }

    FrontSlot* slot = GetFree(device_->Binning());
    if (!slot) {
        const uint32_t waits = ++counters_.frontWaits;
        VLOG_DETAIL("%s: full front buffer, %u", "thread_grab", waits);
        if (creditTaken) triggerCredits_.fetch_add(1);
        BufferFreed().Wait();
        return GrabStep::kContinue;
    }

    VLOG_VERBOSE("%s: <--", "PriPreviewFrame");
    const uint32_t now = ClockGetTime();
    pipeline_->FillFrameInfo(*slot);
    const OrvixcamResolution res = ModelInfo()->res[resIndex_];
    const int32_t result =
        pipeline_->GrabFrame(*slot, res.width, res.height,
                             slot->sensorRoiPresent ? &slot->sensorRoi : nullptr, &videoRead_);
    if (result == kGrabFrame) {
        pipeline_->AutoExposure(*slot);
        lastGrabTime_ = now;
        noFrameBase_ = now;
    } else if (result == kGrabReadError || result == kGrabGone || result < kGrabNoPacket) {
        const uint32_t errors = ++counters_.grabError;
        VLOG_ERROR("%s: -->, %d, grab err = %u", "PriPreviewFrame", result, errors);
        UngetFree(slot);
        GrabError(result);
        return GrabStep::kLeave;
    } else if (result == kGrabNoPacket || result == kGrabNone) {
        if (result == kGrabNoPacket)
            EvtCallback(VANDRELCAM_EVENT_NOPACKETTIMEOUT);
        else
            CheckNoFrameTimeout(now);
        const uint32_t retries = ++counters_.grabRetry;
        VLOG_VERBOSE("%s: -->, %d, grab retry = %u", "PriPreviewFrame", 0, retries);
        UngetFree(slot);
        if (creditTaken) triggerCredits_.fetch_add(1);
        return GrabStep::kContinue;
    }
    CountGoodFrame(*slot);
    PutFilled(slot, realTime_.load() != 0 && device_->TriggerMode() == 0, now);
    return GrabStep::kContinue;
}

void BaseImpl::CheckNoFrameTimeout(uint32_t now) {
    lastGrabTime_ = now;
    if (noFrameBase_.load() == 0) {
        noFrameBase_ = now;
        return;
    }
    if (paused_.load() || device_->TriggerMode() != 0) return;
    const uint32_t limit =
        NoFrameLimit(noFrameTimeout_.load(), pipeline_->ExposureRangeOf(resIndex_).max);
    // The base stays: the event repeats with each empty read until a frame.
    if (limit != 0 && ClockElapsed(noFrameBase_.load(), now) > limit) {
        VLOG_ERROR("%s: no frame timeout, timeout = %u", "PriPreviewFrame", limit);
        EvtCallback(VANDRELCAM_EVENT_NOFRAMETIMEOUT);
    }
}

void BaseImpl::CountGoodFrame(const FrameRecord& record) {
    if (record.info.flag & VANDRELCAM_FRAMEINFO_FLAG_SEQ) {
        const uint32_t seq = record.info.seq;
        const uint32_t last = counters_.lastSequence.load();
        if (last < seq - 1) counters_.lastSequenceGap = (seq - 1) - last;
        counters_.lastSequence = seq;
    }
    const uint32_t ok = ++counters_.grabOk;
    VLOG_VERBOSE("%s: -->, %d, grab ok = %u", "PriPreviewFrame", 1, ok);
    // The lens controller focuses on the frames' own focus measure.
    if (lens_ && record.info.focuscount != 0)
        lens_->PutFocusMeasure(record.info.focuscount, record.info.seq,
                               static_cast<double>(record.info.focussum) / record.info.focuscount);
}

}  // namespace vandrel
