/*
 * Computes full colour for the outermost two pixels on each side of a Bayer frame and leaves the
 * interior of the output as it was. A border pixel keeps its own raw sample and gets the other two
 * colours as means of the neighbours inside the frame. The public functions settle the sample
 * maximum and the row layout, then InterpolateRows picks the pixels and FillPixel computes them.
 * Output must not overlap raw, which is read throughout.
 */
#include "isp/bayer_border_fill.h"

#include <algorithm>
#include <cstddef>

#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

template <typename T>
void FillPixel(const uint8_t* map, const T* raw, T* pixel, int x, int y, int width, int height,
               uint32_t max) {
    uint64_t sum[3] = {0, 0, 0};
    uint32_t count[3] = {0, 0, 0};
    const int own = map[(x & 1) * 2 + (y & 1)];
    for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            if ((dx == 0 && dy == 0) || nx < 0 || nx >= width) continue;
            const int ch = map[(nx & 1) * 2 + (ny & 1)];
            // The pixel's own channel takes its raw sample unchanged, so neighbours of that colour
            // are left out; a green corner averages one red and one blue.
            if (ch == own) continue;
            sum[ch] += raw[static_cast<size_t>(ny) * width + nx];
            ++count[ch];
        }
    }
    pixel[own] = raw[static_cast<size_t>(y) * width + x];
    for (int ch = 0; ch < 3; ++ch) {
        if (ch == own || count[ch] == 0) continue;
        const double mean = static_cast<double>(sum[ch]) / count[ch];
        // The mean is truncated, so 10 and 13 give 11; the limit matters when raw samples exceed
        // the depth's maximum.
        pixel[ch] = mean > max ? static_cast<T>(max) : static_cast<T>(mean);
    }
}

// rowBase is the address of row yBegin, and rowStep counts samples and may be negative. Frames of
// 3 or fewer pixels either way are left unwritten.
template <typename T>
void InterpolateRows(uint8_t code, const uint8_t* channelMap, const T* raw, T* rowBase,
                     ptrdiff_t rowStep, int width, int height, uint32_t max, int channels,
                     int yBegin, int yEnd) {
    if (width <= 3 || height <= 3) return;
    const uint8_t* map = channelMap + code * 4;
    for (int y = std::max(yBegin, 0); y < std::min(yEnd, height); ++y) {
        T* row = rowBase + rowStep * (y - yBegin);
        const bool fullRow = y < 2 || y >= height - 2;
        for (int x = 0; x < width; ++x) {
            // A 10-pixel row visits x = 0, 1, 8 and 9; at width 4 the jump lands on 2 itself.
            if (!fullRow && x == 2) x = width - 2;  // skip the interior
            FillPixel(map, raw, row + static_cast<size_t>(x) * channels, x, y, width, height, max);
        }
    }
}

// Row y at base + y * step: top-down from the first row, or bottom-up from the last.
template <typename T>
void InterpolateBayer(uint8_t code, const uint8_t* channelMap, const T* raw, T* out, int width,
                      int height, uint32_t max, int channels, size_t pitch, bool upsideDown) {
    const auto step = static_cast<ptrdiff_t>(pitch);
    T* base = upsideDown ? out : out + step * (height - 1);
    InterpolateRows(code, channelMap, raw, base, upsideDown ? step : -step, width, height, max,
                    channels, 0, height);
}

// 12-bit data in 16-bit samples gives 0xFFFF >> 4 = 4095; a depth outside the sample size means
// the full range.
uint32_t MaxOf(int depth, uint32_t full, int bits) {
    return depth >= bits || depth <= 0 ? full : full >> (bits - depth);
}

}  // namespace

// A band of rows can be filled on its own, but raw must still be the whole frame: rows are
// addressed from its top, and neighbours just outside the band are read.
void InterpolateBayerRowsUshort(uint8_t code, const uint8_t* channelMap, const uint16_t* raw,
                                uint16_t* rowBase, ptrdiff_t rowStep, int width, int height,
                                int depth, int channels, int yBegin, int yEnd) {
    InterpolateRows(code, channelMap, raw, rowBase, rowStep, width, height,
                    MaxOf(depth, 0xFFFF, 16), channels, yBegin, yEnd);
}

void InterpolateBayerRowsByte(uint8_t code, const uint8_t* channelMap, const uint8_t* raw,
                              uint8_t* rowBase, ptrdiff_t rowStep, int width, int height, int depth,
                              int channels, int yBegin, int yEnd) {
    InterpolateRows(code, channelMap, raw, rowBase, rowStep, width, height, MaxOf(depth, 0xFF, 8),
                    channels, yBegin, yEnd);
}

void InterpolateBayerUshort(uint8_t code, const uint8_t* channelMap, const uint16_t* raw,
                            uint16_t* out, int width, int height, int depth, int channels,
                            bool upsideDown) {
    InterpolateBayer(code, channelMap, raw, out, width, height, MaxOf(depth, 0xFFFF, 16), channels,
                     UshortPitch(width, channels), upsideDown);
}

void InterpolateBayerByte(uint8_t code, const uint8_t* channelMap, const uint8_t* raw, uint8_t* out,
                          int width, int height, int depth, int channels, bool upsideDown) {
    InterpolateBayer(code, channelMap, raw, out, width, height, MaxOf(depth, 0xFF, 8), channels,
                     BytePitch(width, channels), upsideDown);
}

}  // namespace vandrel
