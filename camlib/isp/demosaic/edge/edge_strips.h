#pragma once
// What the two vector forms of the edge-directed demosaic (16-bit samples in
// 32-bit lanes, bytes in 16-bit lanes) share around their vectors: the frame,
// the ring that holds the greens of three rows of a strip, the single-pixel
// reads and the walk over the interior strip by strip. Each form brings its
// own green and colour rows. Nothing reads the output. Internal linkage keeps each form's copy
// built with its own flags.
#include <cstddef>
#include <cstdint>

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_terms.h"

namespace vandrel {
namespace edge_strips {
namespace {

template <typename T>
struct Frame {
    const T* raw;
    T* originRow;
    ptrdiff_t rowStep;
    int originY;
    int width, height, channels, max;
    const uint8_t* map;

    static Frame Of(const EdgeFrame& frame) {
        return {static_cast<const T*>(frame.raw),
                static_cast<T*>(frame.originRow),
                frame.rowStep,
                frame.originY,
                frame.width,
                frame.height,
                frame.channels,
                frame.max,
                frame.map};
    }
    int Raw(int x, int y) const { return raw[static_cast<ptrdiff_t>(y) * width + x]; }
    T* Pixel(int x, int y) const {
        return originRow + rowStep * (y - originY) + static_cast<ptrdiff_t>(x) * channels;
    }
    int Site(int x, int y) const { return map[(x & 1) * 2 + (y & 1)]; }
};

// Greens of three image rows of a strip, entry (x - base) / 2 of parity
// (x - base) & 1, `Count` entries a row and parity.
template <typename Green, int Count>
struct GreenRing {
    int base;
    Green g[3][2][Count];
    Green* Entries(int y, int parity) { return g[y % 3][parity]; }
    const Green* Entries(int y, int parity) const { return g[y % 3][parity]; }
    int Get(int x, int y) const { return g[y % 3][(x - base) & 1][(x - base) >> 1]; }
    void Set(int x, int y, int v) {
        g[y % 3][(x - base) & 1][(x - base) >> 1] = static_cast<Green>(v);
    }
};

template <typename T>
struct OneRaw {
    const Frame<T>& f;
    int x, y;
    int operator()(int dx, int dy) const { return f.Raw(x + dx, y + dy); }
};

template <class Ring>
struct OneGreen {
    const Ring& ring;
    int x, y;
    int operator()(int dx, int dy) const { return ring.Get(x + dx, y + dy); }
};

// The green of one pixel the colours read (1 <= x <= width - 2, 1 <= y <=
// height - 2): the border fill's on the frame's ring, worked out from the
// mosaic, the raw sample at a green site, else the estimate.
template <typename T>
int GreenOf(const Frame<T>& f, int x, int y) {
    if (f.Site(x, y) == 1) return f.Raw(x, y);
    if (x < 2 || x > f.width - 3 || y < 2 || y > f.height - 3)
        return static_cast<int>(
            InnerRingGreenAt(f.raw, f.width, x, y, static_cast<uint32_t>(f.max)));
    return edge_terms::GreenEstimate(OneRaw<T>{f, x, y}, f.max);
}

// The interior rows of `frame` in strips of `strip` columns, with the ring of
// greens of `Ring`: greenRow(f, ring, y, xEnd) fills the greens of row y up
// to column xEnd, colourRow(f, ring, y, xBegin, xEnd) writes row y; the
// greens of row y + 1 are ready before the colours of row y need them.
template <typename T, class Ring, class GreenRowFn, class ColourRowFn>
inline __attribute__((always_inline)) void WalkStrips(const EdgeFrame& frame, int strip,
                                                      GreenRowFn greenRow, ColourRowFn colourRow) {
    const Frame<T> f = Frame<T>::Of(frame);
    const int yFirst = frame.yBegin > 2 ? frame.yBegin : 2;
    const int yLast = frame.yEnd - 1 < f.height - 3 ? frame.yEnd - 1 : f.height - 3;
    if (yFirst > yLast) return;
    Ring ring;
    for (int xBegin = 2; xBegin <= f.width - 3; xBegin += strip) {
        const int xEnd = xBegin + strip < f.width - 2 ? xBegin + strip : f.width - 2;
        ring.base = xBegin - 2;
        greenRow(f, ring, yFirst - 1, xEnd);
        greenRow(f, ring, yFirst, xEnd);
        for (int y = yFirst; y <= yLast; ++y) {
            greenRow(f, ring, y + 1, xEnd);
            colourRow(f, ring, y, xBegin, xEnd);
        }
    }
}

}  // namespace
}  // namespace edge_strips
}  // namespace vandrel
