#include "isp/demosaic/bayer_border_fill.h"

#include <algorithm>
#include <cstddef>

#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

// Writes the channels a site lacks from the sums of the neighbours that sampled
// them, limited to max. sum / count in whole numbers equals the truncated
// double-precision quotient here: sums stay far below 2^53 and a quotient's
// fraction is a multiple of 1 / count, never within rounding of the next whole
// number.
// An edge pixel has at most three neighbours of a channel, whose sum stays
// below 2^32: the division by 3 is a multiplication (exact below 2^32).
inline uint32_t MeanOf(uint32_t sum, uint32_t count) {
    switch (count) {
        case 1:
            return sum;
        case 2:
            return sum >> 1;
        case 3:
            return static_cast<uint32_t>((uint64_t{sum} * 0xAAAAAAABu) >> 33);
        case 4:
            return sum >> 2;
        default:
            return sum / count;
    }
}

template <typename T>
void StoreMeans(T* pixel, int own, T ownSample, const uint32_t* sum, const uint32_t* count,
                uint32_t max) {
    pixel[own] = ownSample;
    for (int ch = 0; ch < 3; ++ch) {
        if (ch == own || count[ch] == 0) continue;
        const uint32_t mean = MeanOf(sum[ch], count[ch]);
        pixel[ch] = static_cast<T>(mean < max ? mean : max);
    }
}

// A pixel on the frame's edge: only the neighbours that exist count. The
// horizontal pair, the vertical pair and the four diagonal neighbours each share
// one site channel, which the pixel's own channel excludes.
template <typename T, bool HasLeft, bool HasRight>
void FillEdgePixel(const uint8_t* map, const T* mid, const T* up, const T* down, T* pixel, int x,
                   int y, uint32_t max) {
    const int own = map[(x & 1) * 2 + (y & 1)];
    const int horizontal = map[((x + 1) & 1) * 2 + (y & 1)];
    const int vertical = map[(x & 1) * 2 + ((y + 1) & 1)];
    const int diagonal = map[((x + 1) & 1) * 2 + ((y + 1) & 1)];
    uint32_t sum[3] = {0, 0, 0};
    uint32_t count[3] = {0, 0, 0};
    auto add = [&](int ch, uint32_t v) {
        sum[ch] += v;
        ++count[ch];
    };
    if (HasLeft) add(horizontal, mid[-1]);
    if (HasRight) add(horizontal, mid[1]);
    for (const T* row : {up, down}) {
        if (!row) continue;
        add(vertical, row[0]);
        if (HasLeft) add(diagonal, row[-1]);
        if (HasRight) add(diagonal, row[1]);
    }
    sum[own] = 0;
    count[own] = 0;
    StoreMeans(pixel, own, mid[0], sum, count, max);
}

// A pixel with all eight neighbours inside the frame. At a green site the two
// horizontal and the two vertical neighbours each give one colour (the diagonal
// ones are green); elsewhere the four straight neighbours are green and the four
// diagonal ones the third colour. Counts of 2 and 4 make the means shifts, and a
// mean above max is max. `rowColour` is the channel of the non-green colour of
// this row.
template <typename T>
inline void FillInnerPixel(const T* mid, const T* up, const T* down, T* pixel, bool green,
                           int rowColour, uint32_t max) {
    const uint32_t l = mid[-1], r = mid[1], u = up[0], d = down[0];
    const int otherColour = 2 - rowColour;
    if (green) {
        pixel[1] = mid[0];
        pixel[rowColour] = static_cast<T>(std::min((l + r) >> 1, max));
        pixel[otherColour] = static_cast<T>(std::min((u + d) >> 1, max));
    } else {
        const uint32_t diagonal = uint32_t{up[-1]} + up[1] + down[-1] + down[1];
        pixel[rowColour] = mid[0];
        pixel[1] = static_cast<T>(InnerRingGreen(l, r, u, d, max));
        pixel[otherColour] = static_cast<T>(std::min(diagonal >> 2, max));
    }
}

template <typename T>
void InterpolateRows(uint8_t code, const uint8_t* channelMap, const T* raw, T* rowBase,
                     ptrdiff_t rowStep, int width, int height, uint32_t max, int channels,
                     int yBegin, int yEnd) {
    if (width <= 3 || height <= 3) return;
    const uint8_t* map = channelMap + code * 4;
    for (int y = std::max(yBegin, 0); y < std::min(yEnd, height); ++y) {
        T* row = rowBase + rowStep * (y - yBegin);
        const bool fullRow = y < 2 || y >= height - 2;
        const bool edgeRow = y == 0 || y == height - 1;
        const bool greenFirst = map[y & 1] == 1;
        const int rowColour = greenFirst ? map[2 + (y & 1)] : map[y & 1];
        const T* mid = raw + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (!fullRow && x == 2) x = width - 2;  // skip the interior
            T* pixel = row + static_cast<size_t>(x) * channels;
            const T* up = y > 0 ? mid + x - width : nullptr;
            const T* down = y < height - 1 ? mid + x + width : nullptr;
            if (x == 0) {
                FillEdgePixel<T, false, true>(map, mid + x, up, down, pixel, x, y, max);
            } else if (x == width - 1) {
                FillEdgePixel<T, true, false>(map, mid + x, up, down, pixel, x, y, max);
            } else if (edgeRow) {
                FillEdgePixel<T, true, true>(map, mid + x, up, down, pixel, x, y, max);
            } else {
                FillInnerPixel(mid + x, mid + x - width, mid + x + width, pixel,
                               ((x & 1) == 0) == greenFirst, rowColour, max);
            }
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

uint32_t MaxOf(int depth, uint32_t full, int bits) {
    return depth >= bits || depth <= 0 ? full : full >> (bits - depth);
}

}  // namespace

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
