#pragma once
// The border fill every own demosaic method shares: the two-pixel ring of the
// frame, where the interior formulas lack neighbours, gets each missing colour as
// the mean of the neighbours that sampled it.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// The green the fill gives a site without one on the ring's inner round (column
// 1 or width - 2, row 1 or height - 2, not on the frame's edge): the mean of its
// four straight neighbours, all green, limited to `max`. Methods that read the
// ring's greens work them out from the mosaic with this, so that a band of rows
// needs no other band's output.
inline uint32_t InnerRingGreen(uint32_t left, uint32_t right, uint32_t up, uint32_t down,
                               uint32_t max) {
    const uint32_t mean = (left + right + up + down) >> 2;
    return mean < max ? mean : max;
}
template <typename T>
uint32_t InnerRingGreenAt(const T* raw, int width, int x, int y, uint32_t max) {
    const T* p = raw + static_cast<ptrdiff_t>(y) * width + x;
    return InnerRingGreen(p[-1], p[1], p[-width], p[width], max);
}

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
