#pragma once
// The edge-directed demosaic: green along the direction in which the raw data
// changes least, then red and blue following the local green profile between
// two neighbours of the wanted colour.
#include <cstddef>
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
// vector forms run where the processor has AVX2 or AVX-512 (the same result).
void DemosaicEdgeUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                        const uint16_t* raw, uint16_t* out, int depth, int channels,
                        bool upsideDown, bool simdEnabled = false);
void DemosaicEdgeByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                      const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                      bool simdEnabled = false);

// The method in phases over a band of image rows yBegin .. yEnd - 1: when
// phase k is complete on every band of a frame, phase k + 1 of the bands may
// run side by side, and the last gives the whole-frame result. The plain form
// takes kEdgePhases (its colours read the greens of the rows next to a band);
// the vector forms read only raw samples and take one (DemosaicEdgePhases).
constexpr int kEdgePhases = 2;
int DemosaicEdgePhases(bool simdEnabled);
void DemosaicEdgeUshortPhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd);
void DemosaicEdgeBytePhase(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown, bool simdEnabled, int phase, int yBegin, int yEnd);

// A band of image rows yBegin .. yEnd - 1 whole (border fill and interior)
// with the vector forms, image row y written at rowBase + (y - yBegin) *
// rowStep (samples; the step may be negative), so that a band may go to a
// buffer of its own. Needs a processor with AVX2 (DemosaicEdgePhases(true) ==
// 1); writes nothing otherwise.
void DemosaicEdgeUshortRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                            const uint16_t* raw, uint16_t* rowBase, ptrdiff_t rowStep, int depth,
                            int channels, int yBegin, int yEnd);
void DemosaicEdgeByteRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                          const uint8_t* raw, uint8_t* rowBase, ptrdiff_t rowStep, int depth,
                          int channels, int yBegin, int yEnd);

// The same with the tier named: Plain or Avx2 (which the processor must have;
// the 512-bit forms run in its place where the processor has AVX-512 F, BW
// and VBMI).
void DemosaicEdgeUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                            int height, const uint16_t* raw, uint16_t* out, int depth, int channels,
                            bool upsideDown);
void DemosaicEdgeByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                          int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                          bool upsideDown);

}  // namespace vandrel
