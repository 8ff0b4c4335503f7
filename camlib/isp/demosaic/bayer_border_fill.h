#pragma once
// The border fill every own demosaic method shares: the two-pixel ring of the
// frame, where the interior formulas lack neighbours, gets each missing colour as
// the mean of the neighbours that sampled it.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// Writes the ring (rows 0, 1, h-2, h-1 and columns 0, 1, w-2, w-1) of a c-channel
// output (c 3 or 4, padded rows, row order by `upsideDown`). Averaged channels are
// limited to 2^depth - 1; a site's own sample is copied as it is. Writes nothing
// when min(width, height) <= 3; the fourth channel is never written.
void InterpolateBayerUshort(uint8_t code, const uint8_t* channelMap, const uint16_t* raw,
                            uint16_t* out, int width, int height, int depth, int channels,
                            bool upsideDown);
void InterpolateBayerByte(uint8_t code, const uint8_t* channelMap, const uint8_t* raw, uint8_t* out,
                          int width, int height, int depth, int channels, bool upsideDown);

// The ring's part within input rows yBegin .. yEnd - 1, input row y written at
// rowBase + (y - yBegin) * rowStep (samples; the step may be negative). Lets a caller fill a
// band of rows into a band-sized buffer.
void InterpolateBayerRowsUshort(uint8_t code, const uint8_t* channelMap, const uint16_t* raw,
                                uint16_t* rowBase, ptrdiff_t rowStep, int width, int height,
                                int depth, int channels, int yBegin, int yEnd);
void InterpolateBayerRowsByte(uint8_t code, const uint8_t* channelMap, const uint8_t* raw,
                              uint8_t* rowBase, ptrdiff_t rowStep, int width, int height, int depth,
                              int channels, int yBegin, int yEnd);

}  // namespace vandrel
