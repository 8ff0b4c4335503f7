// The camera object's side of its settings store: what goes into the tree
// when the camera's settings are saved, the write at stop, the DUMP_CFG
// option and the export.
#include <algorithm>

#include "api/camera/base_impl.h"
#include "api/models/model_catalog.h"
#include "base/log.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"
#include "settings/settings_dump.h"

namespace vandrel {

namespace {

// The analogue-offset record of network cameras lies in the same window as
// the settings image (USB cameras keep theirs below the window).
constexpr MemoryRange kAnalogueOffsetRecord{72, 20};
constexpr uint32_t kDeviceMemorySize = 0x10000;

}  // namespace

uint32_t BaseImpl::CameraMemory::MemorySize() const {
    return kDeviceMemorySize - (camera_.usb_ ? kUsbMemoryWindow : 0);
}

std::vector<MemoryRange> BaseImpl::CameraMemory::ReservedRanges() const {
    if (camera_.usb_) return {};
    return {kAnalogueOffsetRecord};
}

CameraModel BaseImpl::SettingsModel(uint32_t supportedFormats) const {
    CameraModel model;
    if (const OrvixcamModelInfo* info = ModelInfo()) {
        model.flags = info->flag;
        model.previewCount = info->preview;
        model.stillCount = info->still;
        model.maxSpeed = static_cast<uint16_t>(std::min<uint32_t>(info->maxspeed, 0xFFFF));
        model.maxFanSpeed = static_cast<uint16_t>(std::min<uint32_t>(info->maxfanspeed, 0xFFFF));
        model.ioLineCount = info->ioctrol;
    }
    if (const std::optional<ModelRow> row = Catalog().RowOf(ModelInfo())) {
        model.maxHeat = static_cast<uint16_t>(std::min<uint32_t>(row->maxHeat, 0xFFFF));
        model.maxLightSource = row->maxLightSource;
    }
    if (device_) {
        model.lowPower = device_->HasLowPower();
        model.hwDenoise = device_->HasDenoise();
        model.hwSharpening = device_->HasHwSharpening();
        model.hwHdr = device_->HasHdr();
        model.globalReset = device_->HasGlobalReset();
        model.maxOverclock =
            static_cast<uint8_t>(std::min<uint32_t>(device_->GetOverclockMax(), 0xFF));
    }
    model.supportedFormats = supportedFormats;
    return model;
}

void BaseImpl::SaveCameraSettings() {
    if (!cfg_ || !cfg_->hasTree() || !pipeline_ || !device_) return;
    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    // The indexes and the binning byte are the camera's and the device's own.
    settings.previewIndex = resIndex_;
    settings.stillIndex = stillIndex_;
    settings.binning = device_->Binning();
    settings.pipeline16 = pipeline_->IsUshortPipeline();
    vandrel::SaveCameraSettings(*cfg_, SettingsModel(0), settings, nullptr);
    pipeline_->SavePipelineKeys();
}

void BaseImpl::SaveSettingsOnStop() {
    if (!cfg_ || HasModelFlag(MF_ACCESSORY)) return;
    SaveSettingsAtStop(*cfg_, settingsLink_, dumpCfg_ != 0);
}

HRESULT BaseImpl::PutDumpCfg(int32_t value) {
    if (!cfg_) return E_NOTIMPL;
    bool dumpSwitch = dumpCfg_ != 0;
    const HRESULT hr = vandrel::PutDumpCfg(*cfg_, settingsLink_, dumpSwitch, value);
    dumpCfg_ = dumpSwitch ? 1 : 0;
    return hr;
}

HRESULT BaseImpl::export_Cfg(const char* text) {
    if (!cfg_) return E_NOTIMPL;
    return dump_to_file(*cfg_, settingsLink_, text);
}

}  // namespace vandrel
