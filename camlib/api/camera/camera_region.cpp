// The camera's preview resolution and region of interest: the requested
// rectangle and the aligned one in the device, and per resolution in the
// settings tree. A change of region while streaming restarts the stream
// threads in place; a change of resolution waits for the stream to end.
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/restore_target.h"
#include "base/log.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"

namespace vandrel {

// An all-zero rectangle is how "no region" is stored; get_Roi reads it back as the full frame.
void BaseImpl::ClearRegion() {
    if (!device_) return;
    device_->SetRegionRect(DeviceRect{});
    device_->SetTransferRect(DeviceRect{});
    device_->SetPendingRegion(false);
    device_->SetRegionList({});
}

// Four zeros pass as a request for the whole frame. A success also promises that device_,
// ModelInfo() and resIndex_ are usable: RequestRegion and InstallRegion dereference them without a
// check of their own.
HRESULT BaseImpl::CheckRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const {
    if (!device_ || !ModelInfo() || resIndex_ >= 16) return E_UNEXPECTED;
    // OR-ing merges the lowest bits, so a single odd value makes the result odd: 2 | 4 | 8 | 9 is
    // 15 and is refused.
    if ((x | y | width | height) & 1) return E_INVALIDARG;
    if ((width == 0) != (height == 0)) return E_INVALIDARG;
    if (!(x | y | width | height)) return S_OK;
    const OrvixcamResolution frame = ModelInfo()->res[resIndex_];
    const uint64_t fullWidth = frame.width, fullHeight = frame.height;
    if (width < 8 || height < 8) return E_INVALIDARG;
    // The sums are taken in 64 bits because a 32-bit one could wrap: x = 16 with width =
    // 4294967288 would come out as 8 and seem to fit.
    if (x >= fullWidth || y >= fullHeight || uint64_t{x} + width > fullWidth ||
        uint64_t{y} + height > fullHeight)
        return E_INVALIDARG;
    return S_OK;
}

// Turns position and size into edges, right and bottom being one past the last pixel. With an
// upside-down pipeline the rows are counted from the other end: in a frame 1080 high, y = 100 and
// height = 200 give bottom 980 and top 780. get_Roi undoes this as 1080 - 980 = 100.
DeviceRect BaseImpl::DeviceRegionOf(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const {
    DeviceRect rect{static_cast<int32_t>(x), static_cast<int32_t>(y),
                    static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)};
    if (pipeline_ && pipeline_->UpsideDown() && ModelInfo() && resIndex_ < 16) {
        rect.bottom = static_cast<int32_t>(ModelInfo()->res[resIndex_].height - y);
        rect.top = rect.bottom - static_cast<int32_t>(height);
    }
    return rect;
}

// The region rectangle stays as requested and only the transfer rectangle is aligned, so get_Roi
// and the tests for an unchanged region work on the requested values.
void BaseImpl::InstallRegion(const DeviceRect& rect) {
    device_->SetRegionRect(rect);
    device_->SetTransferRect(device_->AlignRoi(rect));
    device_->SetPendingRegion(true);
}

DeviceRect BaseImpl::RequestRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const OrvixcamResolution frame = ModelInfo()->res[resIndex_];
    // The whole frame at 0, 0 is no region at all.
    const bool wholeFrame =
        x == 0 && y == 0 &&
        ((width == 0 && height == 0) || (width == frame.width && height == frame.height));
    // Saved in the caller's coordinates, before any flip, and even when the region turns out to be
    // unchanged.
    if (cfg_) SaveRoi(*cfg_, resIndex_, x, y, width, height, frame.width, frame.height);
    return wholeFrame ? DeviceRect{} : DeviceRegionOf(x, y, width, height);
}

// Does the work of put_Roi without the thread check or the restart, so the caller has to make sure
// that no stream thread is reading the region.
HRESULT BaseImpl::SetRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const HRESULT checked = CheckRegion(x, y, width, height);
    if (checked < 0) return checked;
    const DeviceRect rect = RequestRegion(x, y, width, height);
    if (rect == device_->RegionRect()) return S_FALSE;
    InstallRegion(rect);
    return S_OK;
}

HRESULT BaseImpl::put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    VLOG_DEBUG("%s: %u, %u, %u, %u", "put_Roi", x, y, width, height);
    const HRESULT checked = CheckRegion(x, y, width, height);
    if (checked < 0) return checked;
    // Checked before RequestRegion, so that a refused call leaves the saved settings as they were.
    const HRESULT wrong = CheckWrongThread();
    if (wrong < 0) return wrong;
    const DeviceRect rect = RequestRegion(x, y, width, height);
    // An unchanged region ends here and spares a running stream the restart.
    if (rect == device_->RegionRect()) return S_FALSE;
    if (!Started()) {
        InstallRegion(rect);
        return S_OK;
    }
    // The stream threads read the region of every frame: it changes only
    // while they are down.
    return RestartInPlace([&] {
        InstallRegion(rect);
        pipeline_->ResetFieldCorrections();
        return S_OK;
    });
}

// Each output pointer may be null and is then skipped. Without a device or model information the
// call still succeeds and reports zeros.
HRESULT BaseImpl::get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
    DeviceRect rect = device_ ? device_->RegionRect() : DeviceRect{};
    const OrvixcamResolution frame =
        ModelInfo() && resIndex_ < 16 ? ModelInfo()->res[resIndex_] : OrvixcamResolution{0, 0};
    if (rect.IsZero()) {
        rect.right = static_cast<int32_t>(frame.width);
        rect.bottom = static_cast<int32_t>(frame.height);
    }
    const bool mirrored = pipeline_ && pipeline_->UpsideDown();
    if (x) *x = static_cast<uint32_t>(rect.left);
    if (y)
        *y = static_cast<uint32_t>(mirrored ? static_cast<int32_t>(frame.height) - rect.bottom
                                            : rect.top);
    if (width) *width = static_cast<uint32_t>(rect.Width());
    if (height) *height = static_cast<uint32_t>(rect.Height());
    return S_OK;
}

// Unlike put_Roi, this writes nothing to the settings tree. The whole list is validated before the
// device state changes, so one bad rectangle leaves the current regions alone.
HRESULT BaseImpl::put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width,
                           const uint32_t* height, uint32_t count) {
    VLOG_DEBUG("%s: Num = %u", "put_RoiN", count);
    if (count > 0 && (!x || !y || !width || !height)) return E_POINTER;
    std::vector<DeviceRect> list;
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        VLOG_DEBUG("%s: %u = [%u, %u, %u, %u]", "put_RoiN", i, x[i], y[i], width[i], height[i]);
        // Zero sizes are refused here because CheckRegion would accept four zeros as the whole
        // frame.
        if (width[i] == 0 || height[i] == 0 || ((x[i] | y[i] | width[i] | height[i]) & 1))
            return E_INVALIDARG;
        // Every rectangle within the frame, as put_Roi's: the device must
        // never be handed a window beyond the sensor.
        const HRESULT bound = CheckRegion(x[i], y[i], width[i], height[i]);
        if (bound < 0) return bound;
        list.push_back(DeviceRegionOf(x[i], y[i], width[i], height[i]));
    }
    // With a count of 0 the loop never reaches CheckRegion, so the device has not been tested yet.
    if (!device_) return E_UNEXPECTED;
    if (!(cfg_ && cfg_->god)) {
        const HRESULT wrong = CheckWrongThread();
        if (wrong < 0) return wrong;
    }
    DeviceRect bounding;
    const HRESULT device = device_->MultiRoiBounds(list.data(), count, bounding);
    if (device < 0) return device;
    // The lists are compared position by position, so the same rectangles in another order count
    // as a change.
    if (list == device_->RegionList()) return S_FALSE;

    // The list is moved out, so this may run only once, and the comparison with the current list
    // has to come before it.
    const auto install = [&] {
        device_->SetRegionRect(bounding);
        device_->SetTransferRect(bounding);
        device_->SetRegionList(std::move(list));
        device_->SetPendingRegion(true);
        if (Started()) pipeline_->ResetFieldCorrections();
        return S_OK;
    };
    if (!Started()) return install();
    // A camera opened with "god" may ask from its own threads; those cannot
    // restart the stream under themselves, so the change waits for the
    // next start.
    if (OnStreamThread()) return install();
    return RestartInPlace(install);
}

// A zero width or height matches anything, and the first match wins: 0 by 1080 finds the first
// entry 1080 high. Both zero finds nothing.
int32_t BaseImpl::FindResolution(uint32_t width, uint32_t height) const {
    if (!ModelInfo() || (width == 0 && height == 0)) return -1;
    const uint32_t count = ModelInfo()->preview < 16 ? ModelInfo()->preview : 16;
    for (uint32_t i = 0; i < count; ++i) {
        const OrvixcamResolution res = ModelInfo()->res[i];
        if ((width == 0 || res.width == width) && (height == 0 || res.height == height))
            return static_cast<int32_t>(i);
    }
    return -1;
}

HRESULT BaseImpl::put_Size(uint32_t width, uint32_t height) {
    const int32_t index = FindResolution(width, height);
    if (index < 0) return E_INVALIDARG;
    return put_eSize(static_cast<uint32_t>(index));
}

HRESULT BaseImpl::get_eSize(uint32_t* index) {
    if (!index) return E_POINTER;
    *index = resIndex_;
    return S_OK;
}

HRESULT BaseImpl::SelectResolution(uint32_t index) {
    if (!ModelInfo() || !pipeline_ || !device_) return E_UNEXPECTED;
    if (index >= ModelInfo()->preview || index >= 16) return E_INVALIDARG;
    // The region, the index and the pipeline are replaced below without a lock here, so the stream
    // must have ended and its threads must be gone as well.
    if (Started() || AnyStreamThreadRuns()) return E_UNEXPECTED;
    // Choosing the current resolution again keeps its region.
    if (index == resIndex_) return S_OK;
    // The old rectangle is measured in the old frame and means nothing in the new one.
    ClearRegion();
    resIndex_ = index;
    VLOG_DEBUG("%s: res = %hhu", "SetRes", static_cast<unsigned char>(index));
    CameraSettings settings;
    // Read, changed and written back whole, so that the other settings survive.
    pipeline_->GetCameraSettings(settings);
    settings.previewIndex = index;
    pipeline_->PutCameraSettings(settings);
    pipeline_->ReinitPipeline();
    if (cfg_) {
        // Comes last because CheckRegion and DeviceRegionOf measure against resIndex_, which must
        // already name the new resolution.
        RestoreTarget target(*this);
        LoadRoi(*cfg_, index, target);
    }
    return S_OK;
}

}  // namespace vandrel
