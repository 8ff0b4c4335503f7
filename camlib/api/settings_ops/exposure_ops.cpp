// Exposure time, analogue gain, their ranges, the limits within which the
// automatic exposure may move them, the light frequency, the exposure
// callback and the exposure times kept for the trigger and video modes. The
// camera object forwards; PlBase checks, stores and applies
// (control/exposure_*.cpp).
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/settings_ops/pipeline_reach.h"
#include "base/log.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Gates both put_ModeTime and get_ModeTime; models outside it get E_NOTIMPL for the two kept
// times.
constexpr uint64_t kTriggerModels = MF_TRIGGER_SOFT | MF_TRIGGER_EXT;

// The model has an analogue gain (its maximum above its minimum).
bool HasAnalogueGain(const PlBase& pl) {
    return pl.Entry().HasGainRange();
}

// Skips a null output, which lets a host ask for just one value of a range. T is deduced from both
// arguments, so the value must have exactly the output's type or the call does not compile.
template <class T>
void Put(T* out, T value) {
    if (out) *out = value;
}

}  // namespace

HRESULT BaseImpl::get_ExpoTime(uint32_t* time) {
    return ReadLiveValue(*this, time, [](const PlPipeline& p) { return p.settings.expoTime; });
}

HRESULT BaseImpl::put_ExpoTime(uint32_t time) {
    VLOG_DEBUG("%s: %u", "put_ExpoTime", time);
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // The range is not checked here; the answer of SetExpoTime goes back to the host unchanged.
    return pl->SetExpoTime(time);
}

HRESULT BaseImpl::get_RealExpoTime(uint32_t* time) {
    // Tested before the pipeline object, so a null output gives E_POINTER even on a camera built
    // without one.
    if (!time) return E_POINTER;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    return pl->GetRealExpoTime(time);
}

HRESULT BaseImpl::get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) {
    PlBase* pl = PipelineObjectOf(*this);
    // Without a pipeline object the limits are those of a default PlExposureLimits and the call
    // still returns S_OK, so the result does not tell a host whether the range came from a model.
    const PlExposureLimits limits = pl ? pl->ExposureLimits() : PlExposureLimits{};
    Put(min, limits.min);
    Put(max, limits.max);
    Put(def, limits.defaultTime);
    return S_OK;
}

HRESULT BaseImpl::get_ExpoAGain(uint16_t* gain) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Refused before the output is looked at: a host may ask with null.
    if (!HasAnalogueGain(*pl)) return E_NOTIMPL;
    // A null output gives E_POINTER only here, on a model that has the gain. The read takes the
    // slot lock and does not wait for a frame.
    return ReadLiveValue(*this, gain, [](const PlPipeline& p) { return p.settings.expoGain; });
}

HRESULT BaseImpl::put_ExpoAGain(uint16_t gain) {
    VLOG_DEBUG("%s: %hu", "put_ExpoAGain", gain);
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    if (!HasAnalogueGain(*pl)) return E_NOTIMPL;
    return pl->SetExpoGain(gain);
}

HRESULT BaseImpl::get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) {
    PlBase* pl = PipelineObjectOf(*this);
    // The cast gives both arms of the conditional the type PlModelInfo, so the copy holds just
    // that part of the model entry. Without a pipeline object the default values are reported with
    // S_OK.
    const PlModelInfo model = pl ? static_cast<const PlModelInfo&>(pl->Entry()) : PlModelInfo{};
    Put(min, model.gainMin);
    Put(max, model.gainMax);
    Put(def, model.gainDefault);
    return S_OK;
}

HRESULT BaseImpl::put_AutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                                    uint16_t minGain) {
    VLOG_DEBUG("%s: %u, %u, %hu, %hu", "SetAutoExpoRange", maxTime, minTime, maxGain, minGain);
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Maximum comes before minimum, for the time and for the gain. The neighbours share a type, so
    // the compiler does not notice two swapped arguments.
    return pl->SetAutoExpoRange(maxTime, minTime, maxGain, minGain);
}

HRESULT BaseImpl::get_AutoExpoRange(uint32_t* maxTime, uint32_t* minTime, uint16_t* maxGain,
                                    uint16_t* minGain) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // These limits live in PlBase and not in a pipeline's settings, so they can be read while no
    // live pipeline exists.
    Put(maxTime, pl->aeMaxTime);
    Put(minTime, pl->aeMinTime);
    // Without an analogue gain the two gain outputs stay untouched although the call returns S_OK;
    // a caller has to set them beforehand if it reads them regardless.
    if (HasAnalogueGain(*pl)) {
        Put(maxGain, pl->aeMaxGain);
        Put(minGain, pl->aeMinGain);
    }
    return S_OK;
}

HRESULT BaseImpl::put_MaxAutoExpoTimeAGain(uint32_t maxTime, uint16_t maxGain) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    return pl->SetMaxAutoExpoTimeGain(maxTime, maxGain);
}

HRESULT BaseImpl::get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    Put(maxTime, pl->aeMaxTime);
    // As in get_AutoExpoRange, the gain output is left as it was on a model without the gain.
    if (HasAnalogueGain(*pl)) Put(maxGain, pl->aeMaxGain);
    return S_OK;
}

HRESULT BaseImpl::put_MinAutoExpoTimeAGain(uint32_t minTime, uint16_t minGain) {
    VLOG_DEBUG("%s: %u, %hu", "SetMinAutoExpoTimeGain", minTime, minGain);
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    return pl->SetMinAutoExpoTimeGain(minTime, minGain);
}

HRESULT BaseImpl::get_MinAutoExpoTimeAGain(uint32_t* minTime, uint16_t* minGain) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    Put(minTime, pl->aeMinTime);
    if (HasAnalogueGain(*pl)) Put(minGain, pl->aeMinGain);
    return S_OK;
}

HRESULT BaseImpl::put_HZ(int32_t mode) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Narrowed only after the check, so 258 is not taken for 2.
    if (mode < 0 || mode > 2) return E_INVALIDARG;
    return pl->PL_SetLightFrquency(static_cast<uint8_t>(mode));
}

HRESULT BaseImpl::get_HZ(int32_t* mode) {
    return ReadLiveValue(*this, mode,
                         [](const PlPipeline& p) { return p.settings.lightFrequency; });
}

HRESULT BaseImpl::put_ExpoCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) {
    // Callback and context change as a pair under this mutex, so code that holds it never meets a
    // new callback with the old context. A null callback is stored like any other.
    std::lock_guard<std::mutex> lock(resultCallbackMutex_);
    exposureCallback_ = callback;
    exposureContext_ = context;
    return S_OK;
}

HRESULT BaseImpl::put_ModeTime(int32_t trigger, uint32_t time) {
    if (!HasModelFlag(kTriggerModels)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // Without a device the camera counts as being in video mode, so a video time is then passed on
    // at once and a trigger time is just kept.
    const bool inTriggerMode = device_ && device_->TriggerMode() != 0;
    // Any nonzero value selects the trigger time. Example: trigger = 1 while TriggerMode() is 0
    // changes triggerExpoTime and the stored key, but does not reach SetExpoTime.
    const bool forTrigger = trigger != 0;
    (forTrigger ? pl->triggerExpoTime : pl->videoExpoTime) = time;
    // The time of the present mode takes effect at once; the other waits
    // for its mode.
    if (forTrigger == inTriggerMode) (void)pl->SetExpoTime(time);
    // Without a settings tree the time is kept in PlBase alone and the call still succeeds. S_OK
    // means that the time was kept; the result of SetExpoTime is not part of it.
    if (Implcfg* store = SettingsStoreOf(*this))
        store->putInt<uint32_t>(forTrigger ? keys::kTriggerModeTime : keys::kVideoModeTime, time);
    return S_OK;
}

HRESULT BaseImpl::get_ModeTime(int32_t trigger, uint32_t* time) {
    if (!time) return E_POINTER;
    if (!HasModelFlag(kTriggerModels)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    *time = trigger != 0 ? pl->triggerExpoTime : pl->videoExpoTime;
    return S_OK;
}

HRESULT BaseImpl::get_AutoExpoEnable(int32_t* mode) {
    return ReadLiveValue(*this, mode, [](const PlPipeline& p) { return p.settings.aeEnable; });
}

HRESULT BaseImpl::put_AutoExpoEnable(int32_t mode) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    // The result is held back because the frame memory may have to follow the switch; the host
    // gets this result whatever SetDdrRealtime answers.
    const HRESULT hr = pl->SetAutoExpoEnable(static_cast<uint32_t>(mode));
    // The camera's frame memory delivers in real time while the automatic
    // exposure runs, unless the DDR_DEPTH option chose otherwise.
    if (ddrDepth_ == 0 && HasModelFlag(MF_DDR) && Started()) (void)SetDdrRealtime();
    return hr;
}

HRESULT BaseImpl::get_AutoExpoTarget(uint16_t* target) {
    const HRESULT hr =
        ReadLiveValue(*this, target, [](const PlPipeline& p) { return p.settings.aeTarget; });
    // ReadLiveValue answers E_UNEXPECTED without a pipeline object or a live pipeline; this getter
    // turns that into E_FAIL, the same code as for a lock that could not be had. A null output
    // still gives E_POINTER.
    return hr == E_UNEXPECTED ? E_FAIL : hr;
}

HRESULT BaseImpl::put_AutoExpoTarget(uint16_t target) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    return pl->SetAutoExpoTarget(target);
}

}  // namespace vandrel
