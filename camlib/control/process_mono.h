#pragma once
// The monochrome frame path: the colour path on one channel, with a single
// black level, the tone table in place of the colour stages and the camera's
// own histogram where it sends one. No strips, no white balance, no curve.
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

// `frame`: the binned grey frame, followed by the statistics trailer where the
// camera sends one. Nothing without a pipeline.
void ProcessMonoUshort(PlPipeline* p, uint16_t* frame, uint8_t* output, void* work,
                       const int32_t* roi, uint32_t binFactor);
void ProcessMonoByte(PlPipeline* p, uint8_t* frame, uint8_t* output, const int32_t* roi,
                     uint32_t binFactor);

}  // namespace vandrel
