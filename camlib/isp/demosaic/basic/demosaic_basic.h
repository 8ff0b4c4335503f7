#pragma once
// The basic demosaic: bilinear-style interpolation in whole 2x2 cells over the
// interior, the border fill on the two-pixel ring.
#include <cstddef>
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// Raw input: width x height samples, unpadded rows from the top. Output: c = 3 or 4
// channels, padded rows, input row y at output row y when `upsideDown`, else at
// height - 1 - y. The channel map (16 entries, see bayer_order.h) decides where each
// colour goes, so one routine serves R, G, B and B, G, R output. Interior values are
// not clamped; the fourth channel is never written. min(width, height) <= 3 writes
// nothing; width or height 4 writes the border only.
void DemosaicBasicUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                         const uint16_t* raw, uint16_t* out, int depth, int channels,
                         bool upsideDown, bool simdEnabled);
void DemosaicBasicByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                       const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                       bool simdEnabled);

// The same with the vector tier named; the tier must be available.
void DemosaicBasicUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                             int height, const uint16_t* raw, uint16_t* out, int depth,
                             int channels, bool upsideDown);
void DemosaicBasicByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                           int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown);

// Input rows yBegin .. yEnd - 1 only (ring and interior), input row y written at
// rowBase + (y - yBegin) * rowStep samples; the step may be negative. Lets a caller work in
// bands of rows through a band-sized buffer. Frames as small as above write what
// the whole-frame call would write in those rows.
void DemosaicBasicUshortRows(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                             int height, const uint16_t* raw, uint16_t* rowBase, ptrdiff_t rowStep,
                             int depth, int channels, int yBegin, int yEnd);
void DemosaicBasicByteRows(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                           int height, const uint8_t* raw, uint8_t* rowBase, ptrdiff_t rowStep,
                           int depth, int channels, int yBegin, int yEnd);

}  // namespace vandrel
