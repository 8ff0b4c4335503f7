#pragma once
// The colour frame path: one raw Bayer frame of a colour camera into the
// delivered image. Raw stages in place, the demosaic into the working frame,
// the strip stages (on the workers when they run), then the whole-image
// stages and the output. The field corrections are not run here yet: they
// behave as on a camera without correction tables.
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

// `frame`: the binned raw frame followed by the camera's statistics trailer
// where it sends one. `work` (16-bit only, may be null): the working frame.
// Nothing without a pipeline.
void ProcessColorUshort(PlPipeline* p, uint16_t* frame, uint8_t* output, void* work,
                        const int32_t* roi, uint32_t binFactor, bool still);
void ProcessColorByte(PlPipeline* p, uint8_t* frame, uint8_t* output, const int32_t* roi,
                      uint32_t binFactor, bool still);

// Bytes of the camera's pixel format per pixel as the white-balance trailer
// offset counts them: 3 for RGB888, 2 for the YUV formats, else 1.
uint32_t TrailerPixelBytes(uint8_t pixelFormat);

}  // namespace vandrel
