#pragma once
// Region alignment the model drivers share: edges moved to multiples of the
// sensor's steps, and a region grown to the smallest size the camera reads.
#include <cstdint>

#include "usb/cam.h"

namespace vandrel {

// `v` (not negative) lowered or raised to a multiple of `step`.
inline int32_t DownToStep(int32_t v, int32_t step) {
    return v / step * step;
}
inline int32_t UpToStep(int32_t v, int32_t step) {
    return (v + step - 1) / step * step;
}

// A region narrower than `minWidth` or lower than `minHeight` grows to it,
// towards the side of the frame (width x height) with more room.
inline DeviceRect GrowToAtLeast(DeviceRect r, int32_t minWidth, int32_t minHeight, int32_t width,
                                int32_t height) {
    if (r.Width() < minWidth) {
        if (r.left < width - r.right)
            r.right = r.left + minWidth;
        else
            r.left = r.right - minWidth;
    }
    if (r.Height() < minHeight) {
        if (r.top < height - r.bottom)
            r.bottom = r.top + minHeight;
        else
            r.top = r.bottom - minHeight;
    }
    return r;
}

}  // namespace vandrel
