// Presets as the camera object offers them: the list and the records are
// the pipeline object's; loading one restarts a streaming camera when the
// frame's geometry or format changes, and the factory preset (-1) also
// restores the camera-level state.
#include <cstring>

#include "api/camera/base_impl.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr int32_t kFactoryPreset = -1;
constexpr size_t kPresetNameBytes = 128;

// What decides whether a loaded preset needs a restart of the stream.
struct StreamLook {
    uint8_t binning = 1;
    bool rotated90 = false;
    uint8_t triggerMode = 0;
    uint8_t pixelFormat = 0;

    bool SameFrames(const StreamLook& o) const {
        return binning == o.binning && rotated90 == o.rotated90 && pixelFormat == o.pixelFormat;
    }
};

StreamLook LookOf(const Cam& device, const PipelineOwner& pipeline) {
    StreamLook look;
    CameraSettings settings;
    pipeline.GetCameraSettings(settings);
    look.binning = device.Binning();
    look.rotated90 = pipeline.IsRotated90();
    look.triggerMode = device.TriggerMode();
    look.pixelFormat = settings.pixelFormat;
    return look;
}

}  // namespace

HRESULT BaseImpl::get_PresetCount() {
    return pipeline_ ? static_cast<HRESULT>(pipeline_->PresetCount()) : 0;
}

HRESULT BaseImpl::get_PresetName(char name[128]) {
    if (!name) return E_POINTER;
    name[0] = '\0';
    if (pipeline_) pipeline_->CopyPresetName(name);
    name[kPresetNameBytes - 1] = '\0';
    return S_OK;
}

// A record beyond the list is refused (its zeros would pass for a preset).
HRESULT BaseImpl::get_Preset(uint32_t index, uint8_t record[376]) {
    if (!record) return E_POINTER;
    if (pipeline_ && pipeline_->CopyPreset(index, record)) return S_OK;
    std::memset(record, 0, kPresetRecordBytes);
    return E_INVALIDARG;
}

HRESULT BaseImpl::SavePreset(const char* name) {
    if (!name) return E_POINTER;
    return pipeline_ ? pipeline_->SavePreset(name, optionValues_.highFullwell) : E_UNEXPECTED;
}

HRESULT BaseImpl::UpdatePreset(uint32_t index) {
    return pipeline_ ? pipeline_->UpdatePreset(index, optionValues_.highFullwell) : E_UNEXPECTED;
}

HRESULT BaseImpl::put_PresetTable(const uint8_t* records, uint32_t count) {
    if (!records && count != 0) return E_POINTER;
    return pipeline_ ? pipeline_->PutPresetTable(records, count) : E_UNEXPECTED;
}

HRESULT BaseImpl::LoadPreset(int32_t index) {
    VLOG_DEBUG("%s: %d", "LoadPreset", index);
    if (!pipeline_ || !device_) return E_UNEXPECTED;
    // A restart joins the stream threads, so none of them may ask for it.
    const HRESULT wrong = CheckWrongThread();
    if (wrong < 0) return wrong;
    const StreamLook before = LookOf(*device_, *pipeline_);
    const HRESULT applied = pipeline_->ApplyPreset(index);
    if (applied < 0) return applied;
    const bool factory = index == kFactoryPreset;

    if (!Started()) {
        if (factory) ResetCameraState();
        return S_OK;
    }
    if (factory && resIndex_ != DefaultResolution()) {
        // Another resolution: the stream goes down and comes up again the
        // way a host's start brings it, with output buffers of the new size.
        const StreamCallbacks callbacks = callbacks_;
        stop();
        ResetCameraState();
        return start(callbacks);
    }
    if (!factory && before.SameFrames(LookOf(*device_, *pipeline_))) return S_OK;

    stopStep();
    if (factory) {
        // A region the camera still crops to is written away at the restart.
        const bool hadRegion = !device_->RegionRect().IsZero();
        ResetCameraState();
        if (hadRegion) InstallRegion(DeviceRect{});
    }
    VLOG_DEBUG("%s: oldformat = %hhu", "InitPixelFormat", before.pixelFormat);
    pipeline_->InitPixelFormat(before.pixelFormat);
    const HRESULT restarted = startStep(false);
    if (restarted < 0) {
        EvtCallback(VANDRELCAM_EVENT_ERROR);
        return restarted;
    }
    if (factory && HasModelFlag(MF_TRIGGER_SOFT | MF_TRIGGER_EXT))
        device_->ApplyTriggerMode(before.triggerMode);
    SetDdrRealtime();
    return S_OK;
}

}  // namespace vandrel
