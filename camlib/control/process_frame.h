#pragma once
// PlbProcessFrame: the one entry from the pipeline thread into the frame
// paths. Picks the path by the frame's depth, the model's sensor kind and
// the camera's pixel format, and counts every frame it is given.
#include <cstdint>

#include "pipeline/pl_owner.h"

namespace vandrel {

// `frame`: the frame after the frame step (cut, unpacked, binned), followed
// by the statistics trailer where the camera sends one. `work` (16-bit paths
// only, may be null): the working frame. `roi`: left, top, right, bottom, or
// null for the full current resolution. `binFactor`: 0 or 1 none, else 2..8.
// Runs on the camera's pipeline thread.
void PlbProcessFrame(PlOwner& owner, uint8_t* frame, uint8_t pixelFormat, uint8_t* output,
                     void* work, const int32_t* roi, uint8_t binFactor, uint8_t still);

// A monochrome camera's level range from the frame's trailer (models that
// keep their level range in the camera): taken when its valid bit is set.
void LevelRangeFromTrailer(PlOwner& owner, PlPipeline& p, const uint8_t* frame, bool sixteenBit,
                           const int32_t* roi);

}  // namespace vandrel
