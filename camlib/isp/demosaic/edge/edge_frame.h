#pragma once
// What the vector form of the edge-directed demosaic needs of a frame: plain
// data only, so that no inline function is shared between translation units
// built with different instruction flags.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace vandrel {

struct EdgeFrame {
    const void* raw;    // width x height samples, rows from the top
    void* firstRow;     // output row of image row 0, the border fill already written
    ptrdiff_t rowStep;  // samples from image row y to row y + 1 (negative bottom-up)
    int width;
    int height;
    int channels;    // 3 or 4
    int max;         // 2^depth - 1
    uint8_t map[4];  // the order code's channel-map entries
    int yBegin = 0;  // the interior rows within yBegin .. yEnd - 1 only
    int yEnd = INT_MAX;
};

// The interior of the frame (width and height at least 5) in 256-bit vectors,
// within the frame's rows. It reads the output only on the border fill's ring.
// The processor must have AVX2.
void DemosaicEdgeInteriorUshortAvx2(const EdgeFrame& frame);
void DemosaicEdgeInteriorByteAvx2(const EdgeFrame& frame);

}  // namespace vandrel
