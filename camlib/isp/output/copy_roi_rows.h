#pragma once
// Crops a region out of a full frame in place, keeping the bytes the camera
// appends behind the frame.
#include <cstddef>
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

struct CropRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The buffer holds fullWidth x fullHeight pixels of `bytesPerPixel` bytes, rows
// unpadded, then `extraLength` extra bytes; `bufferSize` is its capacity. Crop row
// j moves to offset j x crop width x bytes per pixel (overlap-safe, in increasing
// j), then the extra bytes move to just behind the cropped rows.
// E_INVALIDARG, with nothing moved, when the crop is empty or leaves the frame, or
// the frame and its extra bytes do not fit the buffer.
HRESULT CopyRoiRows(uint8_t* buffer, size_t bufferSize, int32_t fullWidth, int32_t fullHeight,
                    const CropRect& crop, uint8_t bytesPerPixel, size_t extraLength);

}  // namespace vandrel
