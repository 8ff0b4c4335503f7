#pragma once
// One raw-frame record of the camera object's front-buffer ring, as the
// pipeline's frame intake fills it.
#include <cstdint>

#include "pipeline/pixel_formats.h"
#include "vandrelcam.h"

namespace vandrel {

// Left, top, right, bottom in pixels.
struct PlRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

struct FrontBuffer {
    uint8_t pixelFormat = kPixelFormatNone;
    uint8_t roiPresent = 0;        // roi is a proper part of the frame
    uint8_t sensorRoiPresent = 0;  // sensorRoi likewise (tested only with roiPresent)
    uint8_t binForm = 0;           // 0x00, 0x40 or 0x80
    uint8_t binFactor = 1;         // 1 none, 2..8
    PlRect roi;
    PlRect sensorRoi;
    uint8_t* data = nullptr;  // the raw frame, width x height pixels, rows unpadded
    uint8_t* data2 = nullptr;
    uint32_t extraBytes = 0;
    OrvixcamFrameInfo info{};  // filled by the device; `flag` is its flag word
};

}  // namespace vandrel
