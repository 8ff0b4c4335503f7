/*
 * Takes a frame's size from its region or the pipeline and bins each side, so a side of 101
 * becomes 50 at factor 2 and 24 at factor 4.
 */
#include "control/frame_geometry.h"

namespace vandrel {

int BinnedSide(int size, uint32_t binFactor) {
    if (binFactor < 2) return size;
    int s = size / static_cast<int>(binFactor);
    if (s & 1) --s;
    return s;
}

FrameGeometry FrameGeometryOf(const PlPipeline& p, const int32_t* roi, uint32_t binFactor) {
    FrameGeometry g;
    g.rawWidth = roi ? roi[2] - roi[0] : p.width;
    g.rawHeight = roi ? roi[3] - roi[1] : p.height;
    // A region with swapped edges counts as empty.
    if (g.rawWidth < 0) g.rawWidth = 0;
    if (g.rawHeight < 0) g.rawHeight = 0;
    g.width = BinnedSide(g.rawWidth, binFactor);
    g.height = BinnedSide(g.rawHeight, binFactor);
    return g;
}

}  // namespace vandrel
