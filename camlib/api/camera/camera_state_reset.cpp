// The camera-level part of restoring the factory settings: default preview
// resolution, no region, no binning, no field corrections and video mode.
// The preset loader runs it when the factory preset is chosen.
#include "api/camera/base_impl.h"
#include "base/log.h"

namespace vandrel {

void BaseImpl::ResetCameraState() {
    VLOG_DEBUG("%s", "ResetCameraState");
    if (!device_ || !pipeline_) return;
    ddrDepth_ = 0;
    const HRESULT selected = SelectResolution(DefaultResolution());
    if (selected < 0)
        VLOG_DEBUG("%s: res, hr = 0x%08x", "ResetCameraState", static_cast<unsigned>(selected));
    if (ModelInfo() && ModelInfo()->still > 0) stillIndex_ = 0;
    ClearRegion();
    device_->SetBinning(1);
    pipeline_->ResetFieldCorrections();
    if (HasModelFlag(MF_TRIGGER_SOFT | MF_TRIGGER_EXT)) {
        device_->SetTriggerMode(0);
        pipeline_->ApplyModeExpoTime();
    }
    EvtCallback(VANDRELCAM_EVENT_FACTORY);
}

}  // namespace vandrel
