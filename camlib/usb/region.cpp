// Region of interest of USB devices: alignment, the region write with its
// level-range bracket and event, and the start step's region hand-over.
#include "base/log.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

int32_t EvenDown(int32_t v) {
    return v & ~1;
}
int32_t EvenUp(int32_t v) {
    return (v + 1) & ~1;
}

}  // namespace

DeviceRect CUsb::AlignRoi(const DeviceRect& rect) const {
    if (!HasFlag(MF_HW_ROI)) return {};
    return {EvenDown(rect.left), EvenDown(rect.top), EvenUp(rect.right), EvenUp(rect.bottom)};
}

HRESULT CUsb::ApplyRoi(int32_t width, int32_t height) {
    // The transfer rectangle is the aligned one: the frame read asks for its
    // size, so the camera must send exactly that.
    const DeviceRect rect = transferRect_;
    HRESULT hr = S_FALSE;
    if (!IsBridge() || rect.Width() != width || rect.Height() != height) {
        hr = bWriteRoi(rect);
        if (hr < 0) {
            VLOG_ERROR("%s: hr = 0x%08x", "ApplyRoi", static_cast<unsigned>(hr));
            PostDeviceEvent(VANDRELCAM_EVENT_ERROR);
        }
    }
    pendingRegion_ = 0;
    return hr;
}

HRESULT CUsb::bWriteRoi(const DeviceRect& rect) {
    VLOG_DEBUG("%s: %d, %d, %d, %d", "bWriteRoi", rect.left, rect.top, rect.right, rect.bottom);
    const bool levelRange = HasFlag(MF_HW_LEVELRANGE);
    // The camera's level-range unit must not run while its window moves.
    if (levelRange) bEnableLevelRange(0);
    const HRESULT hr = SetRoiInternal(rect);
    if (levelRange) {
        bWriteLevelRange(-1, nullptr, nullptr, nullptr);
        bEnableLevelRange(1);
    }
    if (hr < 0) return hr;
    PostDeviceEvent(kEventRoiRewritten);
    return hr;
}

HRESULT CUsb::bWriteRoi(const DeviceRect* list, uint32_t count, const DeviceRect& rect) {
    VLOG_DEBUG("%s: real = [%d, %d, %d, %d]", "bWriteRoi", rect.left, rect.top, rect.right,
               rect.bottom);
    for (uint32_t i = 0; list && i < count; ++i)
        VLOG_DEBUG("%s: %u = [%d, %d, %d, %d]", "bWriteRoi", i, list[i].left, list[i].top,
                   list[i].right, list[i].bottom);
    const bool levelRange = HasFlag(MF_HW_LEVELRANGE);
    if (levelRange) bEnableLevelRange(0);
    const HRESULT hr = SetRoiNInternal(list, count, rect);
    if (levelRange) {
        bWriteLevelRange(-1, nullptr, nullptr, nullptr);
        bEnableLevelRange(1);
    }
    if (hr < 0) return hr;
    PostDeviceEvent(kEventRoiRewritten);
    return hr;
}

}  // namespace vandrel
