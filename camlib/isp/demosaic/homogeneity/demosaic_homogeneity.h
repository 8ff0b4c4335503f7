#pragma once
// The homogeneity-directed demosaic: two candidates per pixel, one with green
// interpolated along the row and one along the column; each pixel takes the
// candidate whose luma and chroma are more uniform around it, and a median of
// colour differences then smooths the result.
#include <cstdint>

#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"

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

// The method over bands of image rows, for a frame split among threads.
// PrepareHomogeneityBands makes room for the working rows of `slots` threads
// at the frame's width (once per frame, before any band); false when the frame
// must take the whole-frame call instead (no interior, or no memory). Then
// every band, each on the thread of its slot (bands of one slot one after the
// other), does all of the method but the refinement; bands of different slots
// may run side by side. After the last band, the refinement
// (HomogeneityRefine*) of every interior row, block by block in raster order,
// completes the frame; blocks of different rows may run side by side when each
// block's row above is refined one column beyond the block's end. Bands and
// blocks give the whole-frame result.
bool PrepareHomogeneityBands(HomogeneityScratch& scratch, int width, int height, int sampleBytes,
                             int slots);
void DemosaicHomogeneityUshortBand(HomogeneityScratch& scratch, int slot, bool colorBgr,
                                   uint8_t code, const uint8_t* channelMap, int width, int height,
                                   const uint16_t* raw, uint16_t* out, int depth, int channels,
                                   bool upsideDown, bool simdEnabled, int yBegin, int yEnd);
void DemosaicHomogeneityByteBand(HomogeneityScratch& scratch, int slot, bool colorBgr, uint8_t code,
                                 const uint8_t* channelMap, int width, int height,
                                 const uint8_t* raw, uint8_t* out, int depth, int channels,
                                 bool upsideDown, bool simdEnabled, int yBegin, int yEnd);
// The spans of a few rows at once (homogeneity_rows.h): the result of
// refining them one after the other.
void HomogeneityRefineUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             uint16_t* out, int depth, int channels, bool upsideDown,
                             bool simdEnabled, const RefineSpans& spans);
void HomogeneityRefineByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                           uint8_t* out, int depth, int channels, bool upsideDown, bool simdEnabled,
                           const RefineSpans& spans);

}  // namespace vandrel
