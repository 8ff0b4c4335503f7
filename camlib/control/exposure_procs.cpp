// PlBase: the exposure procedures that carry the live pipeline's time (rounded
// to the flicker step) and gain to the device, each limited here to the
// camera's range (the host's values were checked by the setters; the
// rounding and the automatic exposure can still leave the range). A value equal to the last one
// sent is not sent again unless forced; the last-sent values are kept only
// once the device took them, so a failed write is retried by the next call.
// While the stream is not running the values are kept and notified, and the
// stream's start sends them with the forced procedures. The host thread and
// the grab thread's automatic exposure run these procedures at once, so each
// runs whole under the exposure lock, and announces its gain after it.
#include <algorithm>
#include <functional>
#include <optional>

#include "base/log.h"
#include "control/anti_flicker.h"
#include "pipeline/pl_base.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// The device has exposure controls the library drives.
constexpr uint64_t kExposureControls = MF_SENSOR0 | MF_SENSOR1 | MF_SENSOR2;

const char* TrueFalse(bool v) {
    return v ? "true" : "false";
}

// Runs `procedure` under `lock`, then announces the gain it left in its
// notice. The announcement reaches the host's callback, which may set the
// exposure again or wait on a thread that does, so it goes out unlocked.
template <typename Procedure>
HRESULT UnderExposureLock(PlMutex& lock, const std::function<void(uint16_t)>& announce,
                          Procedure procedure) {
    std::optional<uint16_t> notice;
    HRESULT hr = E_FAIL;
    {
        PlLock held(lock);
        if (!held.locked()) return E_FAIL;
        hr = procedure(notice);
    }
    if (notice && announce) announce(*notice);
    return hr;
}

}  // namespace

HRESULT PlBase::GetRealExpoTime(uint32_t* time) {
    PlLock slots(slotMutex);
    const PlPipeline* p = Live();
    if (!p) return E_UNEXPECTED;
    if (time) *time = AntiFlickerExpoTime(p, p->settings.expoTime);
    return S_OK;
}

HRESULT PlBase::PlbSetExpoTime(uint32_t time) {
    VLOG_DEBUG("%s: %u", "PlbSetExpoTime", time);
    // Such a device takes no exposure time before it has a precise frame rate.
    if (HasFlag(MF_PRECISE_FRAMERATE) && precise == 0) {
        VLOG_DEBUG("%s: sfalse, precise is zero", "PlbSetExpoTime");
        return S_FALSE;
    }
    if (!started || !device_) return S_OK;
    HRESULT hr = device_->SetExpoTimeInternal(time);
    if (hr < 0) return hr;
    if (device_->HasSequencer()) {
        hr = device_->SetSequencerExpoTime(0, time);
        if (hr < 0) return hr;
    }
    return S_OK;
}

HRESULT PlBase::PlbSetExpoGain(uint16_t gain) {
    if (!HasFlag(kExposureControls)) return S_OK;
    VLOG_DEBUG("%s: %hu", "PlbSetExpoGain", gain);
    if (!started || !device_) return S_OK;
    HRESULT hr = device_->SetExpoAGainInternal(gain);
    if (hr < 0) return hr;
    if (device_->HasSequencer()) {
        hr = device_->SetSequencerExpoGain(0, gain);
        if (hr < 0) return hr;
    }
    return S_OK;
}

HRESULT PlBase::ExpoProcTime(bool force) {
    return UnderExposureLock(expoMutex_, onExposure, [&](std::optional<uint16_t>& notice) {
        return SendExpoTimeLocked(force, notice);
    });
}

HRESULT PlBase::ExpoProcGain(uint16_t gain, bool force) {
    return UnderExposureLock(expoMutex_, onExposure, [&](std::optional<uint16_t>& notice) {
        return SendExpoGainLocked(gain, force, notice);
    });
}

void PlBase::ExpoProcBoth(uint16_t gain) {
    UnderExposureLock(expoMutex_, onExposure, [&](std::optional<uint16_t>& notice) {
        SendExpoBothLocked(gain, notice);
        return S_OK;
    });
}

HRESULT PlBase::DeviceExpoTime(uint32_t& time) {
    const HRESULT real = GetRealExpoTime(&time);
    if (real < 0) return real;
    time = ExposureLimits().Limit(time);
    return S_OK;
}

HRESULT PlBase::SendExpoTimeLocked(bool force, std::optional<uint16_t>& notice) {
    uint32_t t = 0;
    const HRESULT real = DeviceExpoTime(t);
    if (real < 0) return real;
    VLOG_DEBUG("%s: %u, force = %s", "ExpoProcTime", t, TrueFalse(force));
    if (!force && t == appliedTime) return S_OK;
    VLOG_DEBUG("%s: real = %u", "ExpoProcTime", t);
    if (HasFlag(kExposureControls)) {
        const HRESULT hr = PlbSetExpoTime(t);
        if (hr < 0) return hr;
        // Nothing reached the sensor (no precise frame rate yet): neither
        // kept as sent nor announced; the start sends it again.
        if (hr == S_FALSE) return S_OK;
    }
    appliedTime = t;
    notice = appliedGain;
    return S_OK;
}

HRESULT PlBase::SendExpoGainLocked(uint16_t gain, bool force, std::optional<uint16_t>& notice) {
    VLOG_DEBUG("%s: %hu, force = %s", "ExpoProcGain", gain, TrueFalse(force));
    gain = entry_.LimitGain(gain);
    if (!force && gain == appliedGain) return S_OK;
    VLOG_DEBUG("%s: %hu", "ExpoProcGain", gain);
    const HRESULT hr = PlbSetExpoGain(gain);
    if (hr < 0) return hr;
    appliedGain = gain;
    notice = gain;
    return S_OK;
}

void PlBase::SendExpoBothLocked(uint16_t gain, std::optional<uint16_t>& notice) {
    VLOG_DEBUG("%s: %hu, force = %s", "ExpoProcBoth", gain, "false");
    uint32_t t = 0;
    if (DeviceExpoTime(t) < 0) return;
    gain = entry_.LimitGain(gain);
    if (gain == appliedGain && t == appliedTime) return;

    if (device_ && device_->TakesExpoBoth()) {
        VLOG_DEBUG("%s: both = %u, %hu", "ExpoProcBoth", t, gain);
        VLOG_DEBUG("%s: %u, %hu", "PlbSetExpoBoth", t, gain);
        if (started) {
            if (device_->SetExpoBothInternal(t, gain) < 0) return;
            if (device_->HasSequencer()) {
                if (device_->SetSequencerExpoTime(0, t) < 0) return;
                if (device_->SetSequencerExpoGain(0, gain) < 0) return;
            }
        }
        appliedTime = t;
        appliedGain = gain;
    } else {
        if (t != appliedTime) {
            VLOG_DEBUG("%s: time, real = %u", "ExpoProcBoth", t);
            HRESULT hr = S_OK;
            if (HasFlag(kExposureControls)) hr = PlbSetExpoTime(t);
            if (hr < 0) return;
            if (hr == S_OK) appliedTime = t;
        }
        if (gain != appliedGain) {
            VLOG_DEBUG("%s: gain = %hu", "ExpoProcBoth", gain);
            if (PlbSetExpoGain(gain) < 0) return;
            appliedGain = gain;
        }
    }
    notice = gain;
}

HRESULT PlBase::CallExpoProcTime() {
    VLOG_DEBUG("%s", "CallExpoProcTime");
    return ExpoProcTime(true);
}

HRESULT PlBase::CallExpoProcGain() {
    VLOG_DEBUG("%s", "CallExpoProcGain");
    uint16_t gain = 0;
    {
        PlLock slots(slotMutex);
        const PlPipeline* p = Live();
        if (!p) return E_UNEXPECTED;
        gain = p->settings.expoGain;
    }
    return ExpoProcGain(gain, true);
}

HRESULT PlBase::CallExpoProcBoth() {
    VLOG_DEBUG("%s", "CallExpoProcBoth");
    const HRESULT hr = CallExpoProcTime();
    if (hr < 0) return hr;
    return CallExpoProcGain();
}

}  // namespace vandrel
