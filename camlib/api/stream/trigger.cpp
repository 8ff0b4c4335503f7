// Software trigger and synchronous trigger. Models without a trigger of
// their own get it emulated: the grab thread lets one frame through per
// credit that Trigger hands out.
#include <algorithm>

#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint16_t kTriggerEndless = 0xFFFF;
constexpr int32_t kEndlessCredits = 0x7FFFFFFF;
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
constexpr uint32_t kDefaultWaitPercent = 102;
constexpr uint32_t kDefaultWaitAddMs = 4000;

}  // namespace

HRESULT BaseImpl::Trigger(uint16_t count) {
    VLOG_DEBUG("%s: %hu", "trigger", count);
    if (HasModelFlag(MF_TRIGGER_SINGLE) && count > 1) {
        VLOG_ERROR("%s: single trigger, num = %hu", "trigger", count);
        return E_INVALIDARG;
    }
    if (!Started()) return E_UNEXPECTED;
    if (device_->TriggerMode() == 0) {
        VLOG_ERROR("%s: trigger must trigger mode", "trigger");
        return E_UNEXPECTED;
    }
    if (HasModelFlag(MF_TRIGGER_SOFT | MF_TRIGGER_EXT)) return device_->TriggerInternal(count);
    return TriggerEmulated(count);
}

HRESULT BaseImpl::TriggerEmulated(uint16_t count) {
    flush(3);
    triggerCredits_ = count == kTriggerEndless ? kEndlessCredits : count;
    if (triggerFlag_) triggerFlag_->Signal();
    return S_OK;
}

uint32_t BaseImpl::TriggerSyncWaitMs(uint64_t exposureUs, uint32_t percent, uint32_t addMs) {
    if (percent == 0) percent = kDefaultWaitPercent;
    if (addMs == 0) addMs = kDefaultWaitAddMs;
    // The exposure in µs is brought to ms before the margin is added.
    const uint64_t ms = exposureUs * percent / 100 / 1000 + addMs;
    return static_cast<uint32_t>(std::min<uint64_t>(ms, kWaitForever - 1));
}

HRESULT BaseImpl::TriggerSync(uint32_t timeoutMs, void* buffer, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV3* info) {
    VLOG_DEBUG("%s: waitms = %u, bits = %d, rowpitch = %d", "triggersync", timeoutMs, bits,
               rowPitch);
    if (!buffer) return E_POINTER;
    if (!Started()) return E_UNEXPECTED;
    if (!PullMode()) {
        VLOG_ERROR("%s: triggersync must pull mode", "triggersync");
        return E_UNEXPECTED;
    }
    if (!waitFlag_) waitFlag_ = std::make_unique<SignalFlag>(0);
    waitMode_ = 1;
    const HRESULT hr = Trigger(1);
    if (hr < 0) {
        waitMode_ = 0;
        return hr;
    }
    if (timeoutMs == 0) {
        uint32_t percent = 0, addMs = 0;
        pipeline_->GetTriggerLimits(&percent, &addMs, nullptr);
        timeoutMs = TriggerSyncWaitMs(pipeline_->CurrentExposureTime(), percent, addMs);
    }
    if (timeoutMs == kWaitForever) {
        waitFlag_->Wait();
    } else {
        // Running out of time is not an error by itself: the pull decides.
        waitFlag_->WaitFor(timeoutMs);
    }
    waitMode_ = 0;
    const HRESULT pulled = PullImageV3(buffer, 0, bits, rowPitch, info);
    return pulled == E_PENDING ? RPC_E_TIMEOUT : pulled;
}

}  // namespace vandrel
