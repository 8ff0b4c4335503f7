/*
 * Describes each frame to be grabbed with the camera's rectangles and the owner's format, hands
 * the read to the owner between two log lines and works out how long a read may wait.
 */
#include "pipeline/pl_intake.h"

#include "base/log.h"

namespace vandrel {

bool IsSubRect(const PlRect& rect, uint32_t width, uint32_t height) {
    if (rect.IsZero()) return false;
    // One smaller side is enough: in a 1920 x 1080 frame a 1920 x 540 rectangle passes by its
    // height, while a full 1920 x 1080 one fails both tests.
    if (static_cast<uint32_t>(rect.right - rect.left) < width) return true;
    return static_cast<uint32_t>(rect.bottom - rect.top) < height;
}

void FillFrameInfo(PlOwner& owner, FrontBuffer& frame) {
    if (owner.cam) {
        frame.roi = owner.cam->RegionRect();
        frame.sensorRoi = owner.cam->SensorRect();
        if (owner.cam->TakeSensorRectPending()) owner.cam->bWriteRoi(frame.sensorRoi);
    }
    const PlResolution size = owner.CurrentFrame();
    const auto w = static_cast<uint32_t>(size.width), h = static_cast<uint32_t>(size.height);
    frame.roiPresent = IsSubRect(frame.roi, w, h) ? 1 : 0;
    if (frame.roiPresent) frame.sensorRoiPresent = IsSubRect(frame.sensorRoi, w, h) ? 1 : 0;
    frame.pixelFormat = owner.pixelFormat;
}

int PlbGrabFrame(PlOwner& owner, FrontBuffer& frame, uint32_t width, uint32_t height,
                 const PlRect* sensorRect, const std::atomic<uint8_t>* running) {
    VLOG_DETAIL("%s: <--", "PlbGrabFrame");
    const int result = owner.ReadFrame(frame, width, height, sensorRect, running);
    VLOG_DETAIL("%s: -->, %d", "PlbGrabFrame", result);
    return result;
}

uint32_t GetGrabTimeout(const PlOwner& owner) {
    if (owner.cam && owner.cam->TriggerMode()) return 0xFFFFFFFFu;
    // The exposure limit is in microseconds: 2000000 gives 2000 + 3000 = 5000 ms.
    return owner.ExposureLimits().max / 1000 + 3000;
}

}  // namespace vandrel
