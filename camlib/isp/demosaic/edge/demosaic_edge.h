#pragma once
// The edge-directed demosaic: green along the direction in which the raw data
// changes least, then red and blue following the local green profile between
// two neighbours of the wanted colour.
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// Interpolates a colour at a centre between two neighbours (greens g0, g2,
// colours c0, c2) from the centre's green g1: on the line through the two
// neighbours when g1 lies strictly between g0 and g2, else the neighbours' mean
// corrected by the green curvature. Divisions truncate toward zero; the product
// is formed in 64 bits.
int32_t InterpolateEdge(int32_t g0, int32_t g1, int32_t g2, int32_t c0, int32_t c2);

// Raw input: width x height samples, unpadded rows from the top. Output: c = 3 or
// 4 channels, padded rows, input row y at output row y when `upsideDown`, else at
// height - 1 - y. The border fill writes the two-pixel ring first; the interior
// (width and height at least 5) follows. The channel map alone places red and
// blue, so one routine serves R, G, B and B, G, R output. Results are limited to
// 2^depth - 1; the fourth channel is never written. `simdEnabled` lets the
// 256-bit form run where the processor has AVX2 (the same result).
void DemosaicEdgeUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                        const uint16_t* raw, uint16_t* out, int depth, int channels,
                        bool upsideDown, bool simdEnabled = false);
void DemosaicEdgeByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                      const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                      bool simdEnabled = false);

// The method in two phases over a band of image rows yBegin .. yEnd - 1:
// when phase 0 (the border fill and what the rows need of it) is complete on
// every band of a frame, phase 1 of the bands may run side by side and gives
// the whole-frame result.
constexpr int kEdgePhases = 2;
void DemosaicEdgeUshortPhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd);
void DemosaicEdgeBytePhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd);

// The same with the tier named: Plain or Avx2 (which the processor must have).
void DemosaicEdgeUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                            int height, const uint16_t* raw, uint16_t* out, int depth, int channels,
                            bool upsideDown);
void DemosaicEdgeByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                          int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                          bool upsideDown);

}  // namespace vandrel
