#pragma once
// How the settings operations reach the camera's pipeline object (PlBase)
// and its live pipeline (the 8-bit one when it exists, else the 16-bit one).
// Changes run under the frame lock, so no frame sees half a change and no
// re-creation swaps the pipeline underneath; reads take only the slot lock,
// which keeps the pipeline in its slot without waiting for a frame.
#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_lock.h"
#include "settings/implcfg.h"
#include "vandrelcam.h"

namespace vandrel {

// The pipeline object, or null for a camera built without one.
inline PlBase* PipelineObjectOf(const BaseImpl& camera) {
    auto* owner = dynamic_cast<PlBaseOwner*>(camera.Pipeline());
    return owner ? &owner->Base() : nullptr;
}

// `change(pl, live)` under the frame lock: 0x8000FFFF without a live
// pipeline, 0x80004005 when the lock could not be had.
template <class Change>
HRESULT ChangeLive(const BaseImpl& camera, Change&& change) {
    PlBase* pl = PipelineObjectOf(camera);
    if (!pl) return E_UNEXPECTED;
    PlLock frames(pl->processing);
    if (!frames.locked()) return E_FAIL;
    PlPipeline* live = pl->Live();
    if (!live) return E_UNEXPECTED;
    return change(*pl, *live);
}

// `read(live)` under the slot lock, with the same answers as ChangeLive.
template <class Read>
HRESULT ReadLive(const BaseImpl& camera, Read&& read) {
    PlBase* pl = PipelineObjectOf(camera);
    if (!pl) return E_UNEXPECTED;
    PlLock slots(pl->slotMutex);
    if (!slots.locked()) return E_FAIL;
    const PlPipeline* live = pl->Live();
    if (!live) return E_UNEXPECTED;
    return read(*live);
}

// `*out` = `value(live)` under the slot lock; 0x80004003 for a null output.
template <class T, class Value>
HRESULT ReadLiveValue(const BaseImpl& camera, T* out, Value&& value) {
    if (!out) return E_POINTER;
    return ReadLive(camera, [&](const PlPipeline& p) {
        *out = static_cast<T>(value(p));
        return S_OK;
    });
}

// The pipeline object's settings tree when it holds one.
inline Implcfg* SettingsStoreOf(const BaseImpl& camera) {
    Implcfg* cfg = camera.Settings();
    return cfg && cfg->hasTree() ? cfg : nullptr;
}

}  // namespace vandrel
