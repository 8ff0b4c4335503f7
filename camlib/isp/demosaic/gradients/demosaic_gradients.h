#pragma once
// The variable-number-of-gradients demosaic: eight directional gradients in the
// raw 5x5 neighbourhood of each pixel; the directions whose gradient is at most
// min + max / 2 are averaged, colour difference by colour difference.
#include <cstdint>

#include "isp/simd_tier.h"

namespace vandrel {

// Directions N, E, W, S, NE, SE, NW, SW: those with a gradient <= min + max / 2
// (integer division). The smallest is always chosen. Bit d of the result is
// direction d.
uint32_t ChooseGradients(const int32_t gradients[8]);

// Raw input: width x height samples, unpadded rows from the top. Output: c = 3 or
// 4 channels, padded rows, input row y at output row y when `upsideDown`, else at
// height - 1 - y. The border fill writes the two-pixel ring first; the interior
// (width and height at least 5) follows. The channel map alone places red and
// blue, so one routine serves R, G, B and B, G, R output. Results are limited to
// 2^depth - 1; the fourth channel is never written. `simdEnabled` lets the
// 256-bit form run where the processor has AVX2 (the same result).
void DemosaicGradientsUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             const uint16_t* raw, uint16_t* out, int depth, int channels,
                             bool upsideDown, bool simdEnabled = false);
void DemosaicGradientsByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                           const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown, bool simdEnabled = false);

// Image rows yBegin .. yEnd - 1 only (ring and interior) of the same output:
// each row needs nothing but raw samples, so bands of a frame may run side by
// side and give the whole-frame result.
void DemosaicGradientsUshortRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                                 const uint16_t* raw, uint16_t* out, int depth, int channels,
                                 bool upsideDown, bool simdEnabled, int yBegin, int yEnd);
void DemosaicGradientsByteRows(uint8_t code, const uint8_t* channelMap, int width, int height,
                               const uint8_t* raw, uint8_t* out, int depth, int channels,
                               bool upsideDown, bool simdEnabled, int yBegin, int yEnd);

// The same with the tier named: Plain or Avx2 (which the processor must have).
void DemosaicGradientsUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                                 int height, const uint16_t* raw, uint16_t* out, int depth,
                                 int channels, bool upsideDown);
void DemosaicGradientsByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                               int height, const uint8_t* raw, uint8_t* out, int depth,
                               int channels, bool upsideDown);

}  // namespace vandrel
