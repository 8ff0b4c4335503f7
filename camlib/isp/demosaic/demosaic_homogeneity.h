#pragma once
// The homogeneity-directed demosaic: two candidates per pixel, one with green
// interpolated along the row and one along the column; each pixel takes the
// candidate whose luma and chroma are more uniform around it, and a median of
// colour differences then smooths the result.
#include <cstdint>

#include "isp/demosaic/homogeneity_scratch.h"

namespace vandrel {

// Raw input: width x height samples, unpadded rows from the top. Output: c = 3 or
// 4 channels, padded rows, input row y at output row y when `upsideDown`, else at
// height - 1 - y. The border fill writes the two-pixel ring; the interior (width
// and height at least 5) follows. `colorBgr` names the channel order of the
// map: it decides which channel the luma reads as red. Results are limited to
// 2^depth - 1; the fourth channel is never written. When the scratch images
// cannot be had, the frame gets the basic method instead (vector forms as
// `simdEnabled` allows).
void DemosaicHomogeneityUshort(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                               const uint8_t* channelMap, int width, int height,
                               const uint16_t* raw, uint16_t* out, int depth, int channels,
                               bool upsideDown, bool simdEnabled);
void DemosaicHomogeneityByte(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                             const uint8_t* channelMap, int width, int height, const uint8_t* raw,
                             uint8_t* out, int depth, int channels, bool upsideDown,
                             bool simdEnabled);

}  // namespace vandrel
