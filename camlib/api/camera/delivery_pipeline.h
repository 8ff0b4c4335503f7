#pragma once
// What the frame delivery hands the pipeline object: one raw frame to
// process, and the one-shot measurements it can be asked for.
#include <cstdint>

#include "pipeline/front_buffer.h"

namespace vandrel {

// One raw frame for the per-frame processing.
struct FrameProcessCall {
    uint8_t* data = nullptr;  // the raw frame, cropped and binned in place
    uint8_t pixelFormat = 0;
    void* output = nullptr;
    void* second = nullptr;               // a second output image, or null
    const int32_t* regionPair = nullptr;  // left, top, right, bottom, or null
    uint8_t binFactor = 1;
    bool still = false;
    uint32_t width = 0;  // of the frame as handed over (after crop and bin)
    uint32_t height = 0;
};

// Where a raw frame's pixels lie: the transferred area, the region wanted
// (when the record has one) and the size handed on.
struct FrameLayout {
    PlRect transfer;       // the area the device sent
    PlRect roi;            // the region wanted
    bool region = false;   // the record has a region
    bool cropped = false;  // the region differs from the transferred area
    uint32_t width = 0;    // of the frame handed on
    uint32_t height = 0;
    uint32_t bytesPerPixel = 1;
    int32_t regionLeft() const { return region ? roi.left : 0; }
    int32_t regionTop() const { return region ? roi.top : 0; }
};

// The one-shot measurements of the live pipeline.
enum class Measurement { kTempTint, kWhiteBalanceGain, kBlackBalance };

}  // namespace vandrel
