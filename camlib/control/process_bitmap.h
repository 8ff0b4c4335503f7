#pragma once
// The RGB/YUV frame path: the 8-bit image that the frame driver converted
// from a camera's RGB888 or YUV frame, processed in place per channel. No
// demosaic, no strips. The field corrections are not run here yet: they
// behave as on a camera without correction tables.
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

// `image`: the converted image (the output buffer); `frame`: the camera's
// frame, read only for its statistics trailer. Nothing without a pipeline.
void ProcessBitmapByte(PlPipeline* p, uint8_t* image, const int32_t* roi, uint32_t binFactor,
                       const uint8_t* frame);

}  // namespace vandrel
