// Cooling: the cooler switch and target, the fan and the sensor
// temperature. The pipeline object keeps the values and sends them to the
// camera; these operations add the model's capabilities, the defaults and
// the "nothing changed" answer of a streaming camera.
#include "api/camera/base_impl.h"
#include "api/settings_ops/pipeline_reach.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

// At or below absolute zero: the model's default target.
constexpr int32_t kDefaultTecTarget = -2730;
// Bit 15 of a fan speed: the model's default speed.
constexpr uint16_t kDefaultFanSpeed = 0x8000;
// Readings beyond ±100.0 °C are failed reads.
constexpr int16_t kTemperatureLimit = 1000;
// How long a good reading stands in for failed ones.
constexpr uint32_t kTemperatureCacheMs = 1000;

bool Plausible(int16_t tenths) {
    return tenths >= -kTemperatureLimit && tenths <= kTemperatureLimit;
}

}  // namespace

HRESULT BaseImpl::put_TECTarget(int32_t target) {
    if (!HasModelFlag(MF_TEC)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    if (target <= kDefaultTecTarget) {
        target = pl->Entry().defaultTecTarget;
        VLOG_DEBUG("%s: default, %d", "put_TECTarget", target);
    }
    if (Started() && target == pl->tecTarget) return S_FALSE;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return pl->SetTecTarget(target);
}

HRESULT BaseImpl::put_Temperature(int16_t temperature) {
    return put_TECTarget(temperature);
}

HRESULT BaseImpl::get_TECTarget(int32_t* target) {
    if (!HasModelFlag(MF_TEC)) return E_NOTIMPL;
    if (!target) return E_POINTER;
    if (usb_) {
        const HRESULT read = device_->bGetTecTarget(target);
        if (read != E_NOTIMPL) return read;
    }
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    *target = pl->tecTarget;
    return S_OK;
}

HRESULT BaseImpl::put_TEC(int32_t on) {
    if (!HasModelFlag(MF_TEC)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    const uint32_t state = on ? 1 : 0;
    if (Started() && state == (pl->GetTec() ? 1u : 0u)) return S_FALSE;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return pl->SetTec(state);
}

HRESULT BaseImpl::get_TEC(int32_t* on) {
    if (!HasModelFlag(MF_TEC)) return E_NOTIMPL;
    if (!on) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    *on = pl && pl->GetTec() ? 1 : 0;
    return S_OK;
}

HRESULT BaseImpl::put_Fan(uint16_t speed) {
    if (!HasModelFlag(MF_FAN)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    if (speed & kDefaultFanSpeed) {
        speed = pl->Entry().defaultFanSpeed;
        VLOG_DEBUG("%s: default, %hu", "put_Fan", speed);
    }
    const uint16_t stored = (pl->Entry().flags & MF_FAN) ? pl->fanSpeed : 0;
    if (Started() && speed == stored) return S_FALSE;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return pl->SetFan(speed);
}

HRESULT BaseImpl::get_Fan(uint16_t* speed) {
    if (!HasModelFlag(MF_FAN)) return E_NOTIMPL;
    if (!speed) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    *speed = pl && (pl->Entry().flags & MF_FAN) ? pl->fanSpeed : 0;
    return S_OK;
}

HRESULT BaseImpl::get_FanMaxSpeed() {
    if (!HasModelFlag(MF_FAN)) return E_NOTIMPL;
    return static_cast<HRESULT>(ModelInfo()->maxfanspeed);
}

// A failed or implausible reading is hidden behind a good one of the last
// second; a device not open yet reports 1 and leaves the output.
HRESULT BaseImpl::get_Temperature(int16_t* temperature) {
    if (!HasModelFlag(MF_TEMPERATURE)) return E_NOTIMPL;
    if (!temperature) return E_POINTER;
    if (CameraLost()) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    int16_t reading = 0;
    const HRESULT read = pipeline_ ? pipeline_->ReadTemperature(&reading) : E_UNEXPECTED;
    if (read == S_FALSE) return S_FALSE;
    const uint32_t now = ClockGetTime();
    if (read < 0 || !Plausible(reading)) {
        if (Plausible(cachedTemperature_) &&
            ClockElapsed(cachedTemperatureMs_, now) <= kTemperatureCacheMs) {
            *temperature = cachedTemperature_;
            return S_OK;
        }
        return read < 0 ? read : E_FAIL;
    }
    cachedTemperature_ = reading;
    cachedTemperatureMs_ = now;
    *temperature = reading;
    return read;
}

}  // namespace vandrel
