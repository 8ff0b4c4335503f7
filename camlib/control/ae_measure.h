#pragma once
// The brightness one automatic-exposure step works on: the camera's own
// measurement, or one of the measures of a rectangle of the raw frame as it
// was read, chosen by pixel format, the percent setting and the model.
#include <cstdint>

#include "pipeline/front_buffer.h"
#include "pipeline/pl_pipeline.h"

namespace vandrel {

// A raw frame as the grab thread holds it.
struct AeFrameView {
    const uint8_t* data = nullptr;  // samples as read: bytes, u16, or 12-bit packed
    uint8_t pixelFormat = 0;
    // The region of interest and the rectangle the data covers (the transfer
    // rectangle, which holds the region), both in full-frame coordinates; no
    // region: the data is the full frame.
    bool hasRegion = false;
    PlRect region;
    PlRect transfer;
    const OrvixcamFrameInfo* info = nullptr;  // the frame's information, or null
};

// The brightness on the 8-bit scale, at most 255; false when the frame gives
// no measure (the camera's value is negative, the rectangle lies outside the
// region or is empty, or the pixel format has no measure).
bool MeasureBrightness(PlPipeline& p, const AeFrameView& frame, int32_t& brightness);

}  // namespace vandrel
