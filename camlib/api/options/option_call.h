#pragma once
// What an option row works on: the camera object, with the parts of it the
// rows reach (its stream settings, the open parameters, the pipeline object
// and its live pipeline, the device), and the index of a family id.
#include <cstdint>

#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_lock.h"
#include "settings/implcfg.h"
#include "usb/cam.h"

namespace vandrel {

struct OptionCall {
    BaseImpl& camera;
    uint32_t id = 0;     // the row's id (the family id for a family)
    uint32_t index = 0;  // low 24 bits of a family id

    bool Has(uint64_t mask) const { return (camera.CameraFlags() & mask) != 0; }
    bool Streaming() const { return camera.Started(); }
    Cam* Device() const { return camera.device_; }
    Implcfg* Settings() const { return camera.cfg_.get(); }
    PipelineOwner* Owner() const { return camera.pipeline_; }
    // The pipeline object, or null (a camera built without one).
    PlBase* Pl() const {
        auto* owner = dynamic_cast<PlBaseOwner*>(camera.pipeline_);
        return owner ? &owner->Base() : nullptr;
    }
    // The live pipeline (8-bit first), or null.
    PlPipeline* Live() const {
        PlBase* pl = Pl();
        return pl ? pl->Live() : nullptr;
    }
    // Runs `change` on the live pipeline under the pipeline object's
    // processing lock: 0x8000FFFF without a live pipeline, 0x80004005 when
    // the lock could not be had.
    template <class Change>
    HRESULT OnLive(Change&& change) const {
        PlBase* pl = Pl();
        if (!pl) return E_UNEXPECTED;
        PlLock frames(pl->processing);
        if (!frames.locked()) return E_FAIL;
        PlPipeline* live = pl->Live();
        if (!live) return E_UNEXPECTED;
        return change(*live);
    }

    // ---- The camera object's own option state ----
    uint8_t& Histogram() { return camera.histogram_; }
    uint8_t& CallbackThread() { return camera.callbackThreadOption_; }
    uint8_t& EventHardware() { return camera.eventHardware_; }
    uint8_t& DumpCfg() { return camera.dumpCfg_; }
    int32_t& DdrDepth() { return camera.ddrDepth_; }
    int32_t& ThreadPriority() { return camera.threadPriority_; }
    OptionValues& Values() { return camera.optionValues_; }
    StreamThreads& Threads() { return camera.threads_; }
    StreamCounters& Counters() { return camera.counters_; }
    FrameQueues& Queues() { return camera.queues_; }
    uint32_t ResolutionIndex() const { return camera.resIndex_; }
};

}  // namespace vandrel
