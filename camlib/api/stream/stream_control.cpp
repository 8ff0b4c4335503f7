// Control of a running stream: parking and resuming the grab and pipeline
// threads, the wrong-thread rule, Pause and flush.
#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint32_t kParkPollMs = 2;

}  // namespace

bool BaseImpl::interrupt_grab(bool on) {
    VLOG_DEBUG("%s: <--, %d", "interrupt_grab", on ? 1 : 0);
    if (!on) {
        int32_t parked = kStateParked;
        if (grabState_.compare_exchange_strong(parked, kStateRunning)) videoRead_ = 1;
        VLOG_DEBUG("%s: <--, true", "interrupt_grab");
        return true;
    }
    int32_t running = kStateRunning;
    if (!grabState_.compare_exchange_strong(running, kStateInterrupt)) return false;
    // The read in progress gives up when its read byte drops; a grab thread
    // waiting for a free buffer or a trigger credit is woken to see the
    // request (it would otherwise never park, and the caller wait for ever).
    videoRead_ = 0;
    BufferFreed().Signal();
    if (triggerFlag_) triggerFlag_->Signal();
    while (grabState_.load() == kStateInterrupt) SleepMs(kParkPollMs);
    const bool parked = grabState_.load() == kStateParked;
    VLOG_DEBUG("%s: <--, %s", "interrupt_grab", parked ? "true" : "false");
    return parked;
}

void BaseImpl::interrupt_pipeline(bool on) {
    VLOG_DEBUG("%s: <--, %d", "interrupt_pipeline", on ? 1 : 0);
    if (on) {
        int32_t running = kStateRunning;
        if (pipelineState_.compare_exchange_strong(running, kStateInterrupt)) {
            FrameReady().Signal();
            queues_.NotifyBack();
            while (pipelineState_.load() == kStateInterrupt) SleepMs(kParkPollMs);
        }
    } else {
        int32_t parked = kStateParked;
        pipelineState_.compare_exchange_strong(parked, kStateRunning);
    }
    VLOG_DEBUG("%s: -->", "interrupt_pipeline");
}

bool BaseImpl::OnStreamThread() const {
    return threads_.IsCurrent();
}

HRESULT BaseImpl::CheckWrongThread() const {
    if (!Started()) return S_OK;
    if (!OnStreamThread()) return S_OK;
    VLOG_ERROR("%s: wrong thread", "CheckWrongThread");
    return RPC_E_WRONG_THREAD;
}

HRESULT BaseImpl::Pause(uint8_t on) {
    VLOG_DEBUG("%s: %d", "pause", on);
    if (!Started()) return E_UNEXPECTED;
    const uint8_t value = on ? 1 : 0;
    if (value == paused_.load()) return S_FALSE;
    device_->Pause(value);
    const bool onGrab = threads_.IsCurrentThread(StreamThread::kGrab);
    if (!onGrab) interrupt_grab(true);
    paused_ = value;
    lastGrabTime_ = 0;
    noFrameBase_ = 0;
    if (!onGrab) interrupt_grab(false);
    return S_OK;
}

HRESULT BaseImpl::flush(uint32_t mode) {
    if (!Started()) return S_OK;
    VLOG_DEBUG("%s: %d", "flush", static_cast<int>(mode));
    uint32_t front = 0;
    uint32_t back = 0;
    if (mode & 2) {
        bool interrupted = false;
        if (PullMode() && !threads_.IsCurrentThread(StreamThread::kPipeline)) {
            interrupt_pipeline(true);
            interrupted = true;
        }
        front = ReturnAllFilled();
        if (interrupted) interrupt_pipeline(false);
        back = queues_.RecyclePull();
        queues_.NotifyBack();
        VLOG_DEBUG("%s: front = %u, back = %u", "flush", front, back);
    }
    if ((mode & 1) && HasModelFlag(MF_DDR)) {
        const HRESULT hr = device_->DdrFlush();
        if (hr < 0) return hr;
    }
    return static_cast<HRESULT>(front + back);
}

}  // namespace vandrel
