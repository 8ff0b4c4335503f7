#pragma once
// The geometry every frame path shares: the size of a frame cut at a region
// and binned, and the bottom-up row order of the pipeline's buffers.
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

struct FrameGeometry {
    int width = 0;  // after binning
    int height = 0;
    int rawWidth = 0;  // before binning: the samples the camera sent
    int rawHeight = 0;
};

// A side divided by the bin factor (2 or more) and made even; 0 or 1: unchanged.
int BinnedSide(int size, uint32_t binFactor);

// The region's size, or the pipeline's frame without one, then binned.
FrameGeometry FrameGeometryOf(const PlPipeline& p, const int32_t* roi, uint32_t binFactor);

// Memory row of image row y (rows top-down) in a frame `height` rows high.
inline int MemoryRow(int y, int height) {
    return height - 1 - y;
}

}  // namespace vandrel
