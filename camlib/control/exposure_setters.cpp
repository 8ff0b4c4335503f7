// PlBase: the host's exposure setters (time, gain, automatic exposure on or
// off, its target and limits, the light frequency) and the precise frame
// rate. Each checks its value, changes the live pipeline under its state
// lock, then hands the result to the exposure procedures.
#include <algorithm>

#include "base/log.h"
#include "pipeline/ae_limits.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_setters.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Both bounds fit a byte, so the narrowing to uint8_t in SetAutoExpoTarget loses nothing.
constexpr uint16_t kAeTargetMin = 16;
constexpr uint16_t kAeTargetMax = 220;

// Frames counted before the next evaluation after a restart of the search.
uint32_t RestartCount(const PlPipeline& p) {
    // An interval of 5 gives 4. Without a model, or with an interval of 0, the result is 0, as 0 -
    // 1 would wrap to the largest uint32_t.
    const uint32_t n = p.model ? p.model->aeInterval : 0;
    return n ? n - 1 : 0;
}

}  // namespace

HRESULT PlBase::SetExpoTime(uint32_t time) {
    VLOG_DEBUG("%s: %u", "SetExpoTime", time);
    if (!ExposureLimits().Holds(time)) return E_INVALIDARG;
    HRESULT set = E_UNEXPECTED;
    {
        PlLock slots(slotMutex);
        // This lock ends before ExpoProcTime runs, which takes slotMutex itself to read the time
        // back from the pipeline. A success code of this call is kept in set and returned to the
        // host at the end.
        set = PL_SetExpoTime(Live(), time);
    }
    if (set < 0) return set;
    // The time is kept apart for trigger and video mode; without a device it counts as the video
    // time.
    if (device_ && device_->TriggerMode())
        triggerExpoTime = time;
    else
        videoExpoTime = time;
    const HRESULT hr = ExpoProcTime(false);
    return hr < 0 ? hr : set;
}

HRESULT PlBase::SetExpoGain(uint16_t gain) {
    VLOG_DEBUG("%s: %hu", "SetExpoGain", gain);
    if (!entry_.HoldsGain(gain)) return E_INVALIDARG;
    {
        PlLock slots(slotMutex);
        PlPipeline* p = Live();
        if (!p) return E_UNEXPECTED;
        VLOG_DEBUG("%s: %hu", "PL_SetExpoGain", gain);
        PlLock state(p->stateMutex);
        if (!state.locked()) return E_FAIL;
        // The setting and the current gain change together, and the frame count starts again from
        // 0, all under the state lock. Unlike the time, the gain goes to its procedure as an
        // argument, after both locks are released.
        p->settings.expoGain = gain;
        p->curGain = gain;
        p->frameCounter = 0;
        p->aeStatus = 0;
    }
    const HRESULT hr = ExpoProcGain(gain, false);
    return hr < 0 ? hr : S_OK;
}

HRESULT PlBase::SetAutoExpoEnable(uint32_t mode) {
    VLOG_DEBUG("%s: %d", "SetAutoExpoEnable", static_cast<int>(mode));
    {
        PlLock slots(slotMutex);
        PlPipeline* p = Live();
        if (!p) return E_UNEXPECTED;
        VLOG_DEBUG("%s: %d", "PL_SetAutoExpoEnable", static_cast<int>(mode));
        PlLock state(p->stateMutex);
        if (!state.locked()) return E_FAIL;
        if (mode != 0) {
            p->aeStatus = 0;
            // Stored as given, not reduced to 1, so different nonzero modes stay distinct.
            // Switching off changes only this field and leaves aeStatus and the frame count as
            // they are.
            p->settings.aeEnable = mode;
            p->frameCounter = RestartCount(*p);
        } else {
            p->settings.aeEnable = 0;
        }
    }
    return ExpoProcTime(false);
}

HRESULT PlBase::SetAutoExpoTarget(uint16_t target) {
    VLOG_DEBUG("%s: %hu", "SetAutoExpoTarget", target);
    if (target < kAeTargetMin || target > kAeTargetMax) return E_INVALIDARG;
    PlLock slots(slotMutex);
    PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    PlLock state(p->stateMutex);
    if (!state.locked()) return E_FAIL;
    // An unchanged target returns here, so setting it again does not restart the search.
    if (p->settings.aeTarget == target) return S_FALSE;
    p->settings.aeTarget = static_cast<uint8_t>(target);
    p->aeStatus = 0;
    p->frameCounter = RestartCount(*p);
    return S_OK;
}

HRESULT PlBase::PL_SetLightFrquency(uint8_t mode) {
    if (mode > 2) return E_INVALIDARG;
    {
        PlLock slots(slotMutex);
        PlPipeline* p = Live();
        if (!p) return E_UNEXPECTED;
        VLOG_DEBUG("%s: %u", "PL_SetLightFrquency", mode);
        // An unchanged mode returns without a device write. After a change the result of
        // ExpoProcTime is not passed on: S_OK says that the mode was stored, not that the device
        // took the time.
        if (p->settings.lightFrequency == mode) return S_FALSE;
        p->settings.lightFrequency = mode;
    }
    // The new rounding reaches the device at once.
    ExpoProcTime(false);
    return S_OK;
}

HRESULT PlBase::SetPrecise(uint32_t value) {
    VLOG_DEBUG("%s: %u", "SetPrecise", value);
    if (value == 0) return S_OK;
    const uint32_t deviceMin = device_ ? device_->GetPreciseFrameRateMin() : 0;
    const uint32_t deviceMax = device_ ? device_->GetPreciseFrameRateMax() : 0;
    const uint32_t min = deviceMin ? deviceMin : 1;
    // std::clamp needs a minimum that is not above the maximum, so a device maximum that is
    // missing or not above min is replaced by min + 1. With device bounds of 10 and 300, a value
    // of 500 becomes 300.
    const uint32_t max = deviceMax > min ? deviceMax : min + 1;
    VLOG_DEBUG("%s: %u, min = %u, max = %u", "SetPrecise", value, min, max);
    const uint32_t clamped = std::clamp(value, min, max);
    // Stored before the exposure time is sent, because PlbSetExpoTime sends nothing while precise
    // is 0 on a device with MF_PRECISE_FRAMERATE.
    precise = clamped;
    // A network camera applies the frame rate itself; a USB camera takes it
    // with the next exposure time, which sets its frame length.
    if (HasFlag(MF_NETWORK)) return device_ ? device_->SetPreciseFrameRate(clamped) : S_FALSE;
    // This call is forced, because the time itself may equal the last one sent and would otherwise
    // be skipped.
    HRESULT hr = CallExpoProcTime();
    if (!device_) return hr;
    // Entry 0 is left out because PlbSetExpoTime writes the live time there; sequencerTimes[0]
    // goes to entry 1. The bound 0xFFFF keeps the index within uint16_t. A failed write does not
    // stop the loop, and the first failure is the one returned.
    for (size_t k = 1; k <= sequencerTimes.size() && k <= 0xFFFF; ++k) {
        const HRESULT written =
            device_->SetSequencerExpoTime(static_cast<uint16_t>(k), sequencerTimes[k - 1]);
        if (hr >= 0 && written < 0) hr = written;
    }
    return hr;
}

HRESULT PlBase::SetAutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                                 uint16_t minGain) {
    constexpr const char* kTag = "SetAutoExpoRange";
    const bool gainRange = entry_.HasGainRange();
    AeLimits asked{maxTime, minTime, maxGain, minGain};
    const AeLimitsVerdict verdict = CheckAeLimits(asked, AeLimitsAsked::kRange, gainRange);
    if (verdict == AeLimitsVerdict::kMinimumAboveMaximum) {
        if (gainRange)
            VLOG_DEBUG("%s: bad range, %u, %u, %hu, %hu", kTag, asked.maxTime, asked.minTime,
                       asked.maxGain, asked.minGain);
        else
            VLOG_DEBUG("%s: bad range, %u, %u", kTag, asked.maxTime, asked.minTime);
    }
    if (verdict != AeLimitsVerdict::kAccepted) return E_INVALIDARG;
    if (gainRange) {
        aeMaxGain = asked.maxGain;
        aeMinGain = asked.minGain;
    }
    // These members are written before the pipeline is looked up, so the new limits stay even when
    // the call returns E_UNEXPECTED for want of a pipeline.
    aeMaxTime = asked.maxTime;
    aeMinTime = asked.minTime;
    PlLock slots(slotMutex);
    PlPipeline* live = Live();
    if (!live) return E_UNEXPECTED;
    PL_SetAutoExpoRange(live, asked.maxTime, asked.minTime, asked.maxGain, asked.minGain);
    return S_OK;
}

HRESULT PlBase::SetMaxAutoExpoTimeGain(uint32_t maxTime, uint16_t maxGain) {
    constexpr const char* kTag = "SetMaxAutoExpoTimeGain";
    VLOG_DEBUG("%s: %u, %hu", kTag, maxTime, maxGain);
    const bool gainRange = entry_.HasGainRange();
    // The new maxima are tested together with the minima in force, so a maximum below the present
    // minimum is refused before anything is stored.
    AeLimits asked{maxTime, aeMinTime, maxGain, aeMinGain};
    const AeLimitsVerdict verdict = CheckAeLimits(asked, AeLimitsAsked::kMaxima, gainRange);
    if (verdict == AeLimitsVerdict::kMinimumAboveMaximum) {
        if (gainRange)
            VLOG_DEBUG("%s: min = %u, %hu, set = %u, %hu", kTag, aeMinTime, aeMinGain,
                       asked.maxTime, asked.maxGain);
        else
            VLOG_DEBUG("%s: min = %u, set = %u", kTag, aeMinTime, asked.maxTime);
    }
    if (verdict != AeLimitsVerdict::kAccepted) return E_INVALIDARG;
    aeMaxTime = asked.maxTime;
    if (HasTreeData()) cfg->putInt<uint32_t>(keys::kAeMaxTime, asked.maxTime);
    if (gainRange) {
        aeMaxGain = asked.maxGain;
        if (HasTreeData()) cfg->putInt<uint16_t>(keys::kAeMaxGain, asked.maxGain);
    }

    PlLock slots(slotMutex);
    PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    // This call sets maxima only; the zeros fill the places of the minima.
    PL_ApplyAeLimits(*p, {asked.maxTime, 0, asked.maxGain, 0});
    VLOG_DEBUG("%s: %u, %hu", "PL_SetMaxAutoExpoTimeGain", p->aeMaxTime, p->aeMaxGain);
    return S_OK;
}

HRESULT PlBase::SetMinAutoExpoTimeGain(uint32_t minTime, uint16_t minGain) {
    constexpr const char* kTag = "SetMinAutoExpoTimeGain";
    const bool gainRange = entry_.HasGainRange();
    // The counterpart of the setter above: here the maxima in force take the other places. Unlike
    // the maxima, the minima are not written to cfg.
    AeLimits asked{aeMaxTime, minTime, aeMaxGain, minGain};
    if (CheckAeLimits(asked, AeLimitsAsked::kMinima, gainRange) != AeLimitsVerdict::kAccepted) {
        if (gainRange)
            VLOG_DEBUG("%s: max = %u, %hu, set = %u, %hu", kTag, aeMaxTime, aeMaxGain, minTime,
                       minGain);
        else
            VLOG_DEBUG("%s: max = %u, set = %u", kTag, aeMaxTime, minTime);
        return E_INVALIDARG;
    }
    aeMinTime = minTime;
    if (gainRange) aeMinGain = minGain;

    PlLock slots(slotMutex);
    PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    PL_ApplyAeLimits(*p, {0, minTime, 0, minGain});
    VLOG_DEBUG("%s: %u, %hu", "PL_SetMinAutoExpoTimeGain", p->aeMinTime, p->aeMinGain);
    return S_OK;
}

}  // namespace vandrel
