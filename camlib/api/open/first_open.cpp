// First open of a new camera object: the device open, the pixel formats the
// device delivers, the stored settings (from the camera's memory when the
// store says so) and their hand-over to the pipeline and the I/O lines, so the
// first start streams with the user's last configuration.
#include <algorithm>
#include <cstring>

#include "api/camera/base_impl.h"
#include "api/camera/restore_target.h"
#include "api/models/model_catalog.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

const char* HardwareOrSoftware(bool hardware) {
    return hardware ? "hardware" : "software";
}

}  // namespace

uint32_t BaseImpl::InitSupportPixelFormat(CameraSettings& settings) {
    VLOG_DEBUG("%s", "InitSupportPixelFormat");
    const std::optional<ModelRow> row = Catalog().RowOf(ModelInfo());
    const uint8_t preferred = row ? row->defaultPixelFormat : 0;
    uint32_t supported = 0;
    for (uint8_t code : pipeline_->DevicePixelFormats()) {
        // A code beyond the 19 formats is the device's error, not a format.
        if (code >= VANDRELCAM_PIXELFORMAT_COUNT) continue;
        supported |= 1u << code;
        if (code == preferred) settings.pixelFormat = code;
    }
    pipeline_->SetSupportedPixelFormats(supported);
    return supported;
}

void BaseImpl::LogDeviceIdentity() {
    VLOG_DEBUG("%s: revision = %hu", "FirstOpen", device_->QueryRevision());
    char text[17] = {};  // version texts fill 16 bytes, not always terminated
    HRESULT hr = device_->GetHwVersion(text);
    VLOG_DEBUG("%s: 0x%08x, hwver = %s", "FirstOpen", static_cast<unsigned>(hr), text);
    std::memset(text, 0, sizeof text);
    hr = device_->GetFwVersion(text);
    VLOG_DEBUG("%s: 0x%08x, fwver = %s", "FirstOpen", static_cast<unsigned>(hr), text);
    std::memset(text, 0, sizeof text);
    hr = device_->GetFpgaVersionText(text, sizeof text - 1);
    if (hr != E_NOTIMPL)
        VLOG_DEBUG("%s: 0x%08x, fpgaver = %s", "FirstOpen", static_cast<unsigned>(hr), text);
    VLOG_DEBUG("%s: denoise = %s", "FirstOpen", HardwareOrSoftware(device_->HasDenoise()));
    VLOG_DEBUG("%s: usm = %s", "FirstOpen", HardwareOrSoftware(device_->HasHwSharpening()));
    // Query A asks whether tone and curve stay in software.
    VLOG_DEBUG("%s: lut = %s", "FirstOpen", HardwareOrSoftware(device_->QueryDeviceA() == 0));
}

HRESULT BaseImpl::FirstOpen() {
    const HRESULT open = EnsureOpen();
    VLOG_DEBUG("%s: HrOpen = 0x%08x", "FirstOpen", static_cast<unsigned>(open));
    // Private flag: the camera keeps every value as constructed.
    if (PrivateFlags() & kFlagIgnoreStoredSettings) return open < 0 ? open : S_OK;
    if (open < 0) return open;

    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    settings.previewIndex = resIndex_;
    settings.stillIndex = stillIndex_;

    settings.binning = device_->Binning();
    const uint32_t supported = InitSupportPixelFormat(settings);
    if (LogClassOn(kLogClassDebug)) LogDeviceIdentity();
    if (HasModelFlag(MF_ACCESSORY) || !cfg_) {
        pipeline_->PutCameraSettings(settings);
        return S_OK;
    }

    const CameraModel model = SettingsModel(supported);
    RestoreTarget target(*this);
    RestoreBeforePipeline(*cfg_, &memory_, model, settings, target);
    resIndex_ = settings.previewIndex;
    stillIndex_ = settings.stillIndex;
    device_->SetBinning(settings.binning);

    pipeline_->InitDefectOnce();
    pipeline_->PutCameraSettings(settings);
    pipeline_->CreatePipeline();

    settings.pipeline16 = pipeline_->IsUshortPipeline();
    RestoreAfterPipeline(*cfg_, model, settings, target);
    pipeline_->PutCameraSettings(settings);
    return S_OK;
}

}  // namespace vandrel
