#pragma once
// What the vector forms of the edge-directed demosaic need of a frame: plain
// data only, so that no inline function is shared between translation units
// built with different instruction flags.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace vandrel {

struct EdgeFrame {
    const void* raw;    // width x height samples, rows from the top
    void* originRow;    // output row of image row `originY`
    ptrdiff_t rowStep;  // samples from image row y to row y + 1 (negative bottom-up)
    int originY;
    int width;
    int height;
    int channels;    // 3 or 4
    int max;         // 2^depth - 1
    uint8_t map[4];  // the order code's channel-map entries
    int yBegin = 0;  // the interior rows within yBegin .. yEnd - 1 only
    int yEnd = INT_MAX;
};

// The interior rows of the frame (width and height at least 5) in vectors,
// within the frame's rows. They read only the raw samples, never the output.
// 32-bit lanes for 16-bit samples of any depth; 16-bit lanes for bytes and for
// 16-bit samples of up to 12 bits (max <= 4095). The processor must have AVX2,
// or AVX-512 F and BW for the *Avx512 forms.
void DemosaicEdgeInteriorUshortAvx2(const EdgeFrame& frame);
void DemosaicEdgeInteriorUshort12Avx2(const EdgeFrame& frame);
void DemosaicEdgeInteriorByteAvx2(const EdgeFrame& frame);
void DemosaicEdgeInteriorUshort12Avx512(const EdgeFrame& frame);
void DemosaicEdgeInteriorByteAvx512(const EdgeFrame& frame);

}  // namespace vandrel
