// The camera's preview resolution and region of interest as the camera
// object keeps them while it does not stream: the requested rectangle and
// the aligned one in the device, and per resolution in the settings tree.
#include "api/base_impl.h"
#include "api/restore_target.h"
#include "base/log.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"

namespace vandrel {

// An empty rectangle stands for the full frame, here and in SetRegion.
void BaseImpl::ClearRegion() {
    if (!device_) return;
    device_->SetRegionRect(DeviceRect{});
    device_->SetTransferRect(DeviceRect{});
    device_->SetPendingRegion(false);
    device_->SetRegionList({});
}

HRESULT BaseImpl::SetRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    if (!device_ || !ModelInfo() || resIndex_ >= 16) return E_UNEXPECTED;
    // An odd value in any of the four sets bit 0 of the combined word, so one test covers them
    // all.
    if ((x | y | width | height) & 1) return E_INVALIDARG;
    if ((width == 0) != (height == 0)) return E_INVALIDARG;
    const OrvixcamResolution frame = ModelInfo()->res[resIndex_];
    const uint64_t fullWidth = frame.width, fullHeight = frame.height;
    if (x | y | width | height) {
        if (width < 8 || height < 8) return E_INVALIDARG;
        // The sums are made in 64 bits, so a large x plus width cannot wrap round and pass.
        if (x >= fullWidth || y >= fullHeight || uint64_t{x} + width > fullWidth ||
            uint64_t{y} + height > fullHeight)
            return E_INVALIDARG;
    }

    DeviceRect rect;
    const bool wholeFrame =
        x == 0 && y == 0 &&
        ((width == 0 && height == 0) || (width == fullWidth && height == fullHeight));
    // All zeros and the explicit full size both leave rect empty, so they compare equal below.
    if (!wholeFrame) {
        rect = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                static_cast<int32_t>(y + height)};
        if (pipeline_ && pipeline_->UpsideDown()) {
            // The device rectangle is mirrored vertically for an upside-down image: with a frame
            // height of 1080, y 100 and height 200 give bottom 980 and top 780.
            rect.bottom = static_cast<int32_t>(fullHeight - y);
            rect.top = rect.bottom - static_cast<int32_t>(height);
        }
    }
    // Saves the rectangle as requested, before mirroring and alignment, and even when the device
    // already has it.
    if (cfg_) SaveRoi(*cfg_, resIndex_, x, y, width, height, frame.width, frame.height);
    if (rect == device_->RegionRect()) return S_FALSE;
    device_->SetRegionRect(rect);
    device_->SetTransferRect(device_->AlignRoi(rect));
    device_->SetPendingRegion(true);
    return S_OK;
}

HRESULT BaseImpl::SelectResolution(uint32_t index) {
    if (!ModelInfo() || !pipeline_ || !device_) return E_UNEXPECTED;
    if (index >= ModelInfo()->preview || index >= 16) return E_INVALIDARG;
    if (Started() || AnyStreamThreadRuns()) return E_UNEXPECTED;
    if (index == resIndex_) return S_OK;
    // The old rectangle belongs to the old frame size, so it goes before the index changes.
    ClearRegion();
    resIndex_ = index;
    VLOG_DEBUG("%s: res = %hhu", "SetRes", static_cast<unsigned char>(index));
    CameraSettings settings;
    pipeline_->GetCameraSettings(settings);
    settings.previewIndex = index;
    pipeline_->PutCameraSettings(settings);
    pipeline_->ReinitPipeline();
    if (cfg_) {
        RestoreTarget target(*this);
        // Must follow the change of resIndex_: the target's PutRoi calls SetRegion, which checks
        // against that resolution's frame and saves under its index.
        LoadRoi(*cfg_, index, target);
    }
    return S_OK;
}

}  // namespace vandrel
