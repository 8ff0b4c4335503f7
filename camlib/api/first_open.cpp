// First open of a new camera object: the device open, the pixel formats the
// device delivers, the stored settings (from the camera's memory when the
// store says so) and their hand-over to the pipeline and the I/O lines, so the
// first start streams with the user's last configuration.
#include <algorithm>
#include <cstring>

#include "api/base_impl.h"
#include "api/model_catalog.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

// Where first open installs what it restores.
class Target : public FirstOpenTarget {
  public:
    Target(PipelineOwner& pipeline, IoLines* io) : pipeline_(pipeline), io_(io) {}
    ExposureRange ExposureRangeOf(uint32_t previewIndex) override {
        return pipeline_.ExposureRangeOf(previewIndex);
    }
    uint32_t PixelFormatBits(uint8_t pixelFormat) override {
        return pipeline_.PixelFormatBits(pixelFormat);
    }
    void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) override {
        pipeline_.ApplyBlackBalance(offsets);
    }
    // A stored region goes in through the camera's region setter, which
    // validates and aligns it; without that setter it is refused and the
    // camera starts with the full frame.
    HRESULT PutRoi(uint32_t, uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    IoLines* Io() override { return io_; }

  private:
    PipelineOwner& pipeline_;
    IoLines* io_;
};

CameraModel CameraModelOf(const OrvixcamModelInfo* info, const std::optional<ModelRow>& row,
                          const DeviceAnswers& answers, uint32_t supportedFormats) {
    CameraModel model;
    if (info) {
        model.flags = info->flag;
        model.previewCount = info->preview;
        model.stillCount = info->still;
        model.maxSpeed = static_cast<uint16_t>(std::min<uint32_t>(info->maxspeed, 0xFFFF));
        model.maxFanSpeed = static_cast<uint16_t>(std::min<uint32_t>(info->maxfanspeed, 0xFFFF));
        model.ioLineCount = info->ioctrol;
    }
    if (row) {
        model.maxHeat = static_cast<uint16_t>(std::min<uint32_t>(row->maxHeat, 0xFFFF));
        model.maxLightSource = row->maxLightSource;
    }
    model.lowPower = answers.lowPower;
    model.hwDenoise = answers.hwDenoise;
    model.hwSharpening = answers.hwSharpening;
    model.hwHdr = answers.hwHdr;
    model.globalReset = answers.globalReset;
    model.maxOverclock = answers.maxOverclock;
    model.supportedFormats = supportedFormats;
    return model;
}

uint32_t FormatMask(const DeviceAnswers& answers) {
    uint32_t mask = 0;
    for (uint8_t code : answers.pixelFormats)
        if (code < VANDRELCAM_PIXELFORMAT_COUNT) mask |= 1u << code;
    return mask;
}

const char* HardwareOrSoftware(bool hardware) {
    return hardware ? "hardware" : "software";
}

}  // namespace

void BaseImpl::InitSupportPixelFormat(CameraSettings& settings, const DeviceAnswers& answers) {
    VLOG_DEBUG("%s", "InitSupportPixelFormat");
    const std::optional<ModelRow> row = Catalog().RowOf(ModelInfo());
    const uint8_t preferred = row ? row->defaultPixelFormat : 0;
    // A code beyond the 19 formats is the device's error; it is not a format.
    for (uint8_t code : answers.pixelFormats)
        if (code < VANDRELCAM_PIXELFORMAT_COUNT && code == preferred) settings.pixelFormat = code;
    pipeline_->SetSupportedPixelFormats(FormatMask(answers));
}

void BaseImpl::LogDeviceIdentity(const DeviceAnswers& answers) {
    VLOG_DEBUG("%s: revision = %hu", "FirstOpen", device_->QueryRevision());
    char text[17] = {};  // version texts fill 16 bytes, not always terminated
    HRESULT hr = device_->GetHwVersion(text);
    VLOG_DEBUG("%s: 0x%08x, hwver = %s", "FirstOpen", static_cast<unsigned>(hr), text);
    std::memset(text, 0, sizeof text);
    hr = device_->GetFwVersion(text);
    VLOG_DEBUG("%s: 0x%08x, fwver = %s", "FirstOpen", static_cast<unsigned>(hr), text);
    const std::string fpga = pipeline_->FpgaVersionText();
    if (!fpga.empty()) VLOG_DEBUG("%s: 0x%08x, fpgaver = %s", "FirstOpen", 0u, fpga.c_str());
    VLOG_DEBUG("%s: denoise = %s", "FirstOpen", HardwareOrSoftware(answers.hwDenoise));
    VLOG_DEBUG("%s: usm = %s", "FirstOpen", HardwareOrSoftware(answers.hwSharpening));
    VLOG_DEBUG("%s: lut = %s", "FirstOpen", HardwareOrSoftware(!answers.softwareLut));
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

    const DeviceAnswers answers = pipeline_->QueryDevice();
    InitSupportPixelFormat(settings, answers);
    if (LogClassOn(kLogClassDebug)) LogDeviceIdentity(answers);
    if (HasModelFlag(MF_ACCESSORY) || !cfg_) {
        pipeline_->PutCameraSettings(settings);
        return S_OK;
    }

    const CameraModel model =
        CameraModelOf(ModelInfo(), Catalog().RowOf(ModelInfo()), answers, FormatMask(answers));
    Target target(*pipeline_, io_);
    RestoreBeforePipeline(*cfg_, &memory_, model, settings, target);
    resIndex_ = settings.previewIndex;
    stillIndex_ = settings.stillIndex;

    pipeline_->InitDefectOnce();
    pipeline_->PutCameraSettings(settings);
    pipeline_->CreatePipeline();

    settings.pipeline16 = pipeline_->IsUshortPipeline();
    RestoreAfterPipeline(*cfg_, model, settings, target);
    pipeline_->PutCameraSettings(settings);
    return S_OK;
}

}  // namespace vandrel
