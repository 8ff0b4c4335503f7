#pragma once
// The walk of the edge-directed demosaic's vector forms in 16-bit lanes, for
// byte samples and for 16-bit samples of up to 12 bits, where every
// estimate, gradient and curvature stays within 16 bits. A lane set `L`
// (256 or 512 bits) brings the vector type, its loads and stores, the split
// of raw samples into the two column parities, the interpolation and the
// stores of pixels; the formulas are those of edge_terms.h.
//
// The frame is walked in column strips. Each strip keeps small rings on the
// stack: the raw samples of six rows split by column parity, so that every
// neighbour is one plain load, and the greens of the red and blue sites of
// three rows. Rows follow one another: a raw row is split, the greens of the
// row below the current one are estimated, then the current row's colours are
// written. The ring's greens of the border rows and columns come from the
// mosaic as the border fill gives them (InnerRingGreen), so the walk reads
// nothing of the output: a band of rows needs no other band.
//
// Internal linkage: each vector form's translation unit keeps its own copy,
// built with its own instruction flags.
#include <cstddef>
#include <cstdint>

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_strips.h"
#include "isp/demosaic/edge/edge_terms.h"

namespace vandrel {
namespace edge_rows16 {
namespace {

#define VANDREL_ROWS16_INLINE inline __attribute__((always_inline))

constexpr int kStrip = 1024;  // interior columns per strip: the rings stay in the first-level cache

// floor(t / 2) for the small offsets of a neighbourhood.
constexpr int FloorHalf(int t) {
    return (t + 8) / 2 - 4;
}

template <class L>
struct Rings {
    static constexpr int kEntries = kStrip / 2 + 2 * L::kLanes + 8;
    // Raw samples of image row y at raw[y % 6][parity] and again at
    // raw[y % 6 + 6][parity], so that the six rows y - 2 .. y + 3 lie one
    // after another from raw[(y - 2) % 6]; greens of the red and blue sites
    // of row y at green[y % 3] and green[y % 3 + 3] likewise. Column c at
    // entry (c - base) / 2 of parity (c - base) & 1.
    alignas(64) int16_t raw[12][2][kEntries];
    alignas(64) int16_t green[6][kEntries];
    // A row's interpolated colours, limited: at its green sites the
    // horizontal and the vertical neighbours' colours, at its red and blue
    // sites the missing one; entry (c - base) / 2.
    alignas(64) int16_t colours[3][kEntries];
};

template <typename T, class L>
struct Strip {
    const edge_strips::Frame<T>& f;
    Rings<L>& ring;
    int base;    // even: column parities relative to it are absolute
    int xBegin;  // interior columns xBegin .. xEnd - 1
    int xEnd;

    int Index(int c) const { return (c - base) >> 1; }
    // Column parity of the red and blue sites of image row y.
    int ColourParity(int y) const { return f.Site(0, y) == 1 ? 1 : 0; }
    int GreenAt(int x, int y) const {
        if (f.Site(x, y) == 1) return f.Raw(x, y);
        return ring.green[y % 3][Index(x)];
    }
    void SetGreen(int x, int y, int v) const {
        ring.green[y % 3][Index(x)] = ring.green[y % 3 + 3][Index(x)] = static_cast<int16_t>(v);
    }
};

// ---- raw rows

// Columns the strip's greens and colours read of a raw row, split by parity.
template <typename T, class L>
void SplitRow(const Strip<T, L>& s, int y) {
    constexpr int kStep = 2 * L::kLanes;
    const T* row = s.f.raw + static_cast<ptrdiff_t>(y) * s.f.width;
    int16_t(&first)[2][Rings<L>::kEntries] = s.ring.raw[y % 6];
    int16_t(&second)[2][Rings<L>::kEntries] = s.ring.raw[y % 6 + 6];
    auto split = [&](int c) {
        L::Split(row + c, first[0] + s.Index(c), first[1] + s.Index(c));
        L::Split(row + c, second[0] + s.Index(c), second[1] + s.Index(c));
    };
    const int begin = (s.xBegin - 3 > 0 ? s.xBegin - 3 : 0) & ~1;
    const int last = s.xEnd + 2 < s.f.width - 1 ? s.xEnd + 2 : s.f.width - 1;
    int c = begin;
    for (; c + kStep - 1 <= last; c += kStep) split(c);
    const int back = (last - kStep + 1) & ~1;
    if (c <= last && back >= begin) {
        split(back);
        c = back + kStep;
    }
    for (; c <= last; ++c) {
        first[(c - s.base) & 1][s.Index(c)] = second[(c - s.base) & 1][s.Index(c)] =
            static_cast<int16_t>(row[c]);
    }
}

// ---- vector neighbourhoods

// The ring rows around image row y: raw samples of rows y - 2 .. y + 3 one
// after another from `raw`, greens of rows y - 1 .. y + 1 from `green`.
template <class L>
struct RowPointers {
    const int16_t* raw;
    const int16_t* green;
};

template <typename T, class L>
RowPointers<L> RowsAround(const Strip<T, L>& s, int y) {
    return {s.ring.raw[(y - 2) % 6][0], s.ring.green[(y - 1) % 3]};
}

template <class L>
constexpr int kRawRow = 2 * Rings<L>::kEntries;
template <class L>
constexpr int kGreenRow = Rings<L>::kEntries;

// Raw samples around lane set `Set` (columns x0 + Set, x0 + Set + 2, ..; x0
// even) of row y.
template <class L, int Set>
struct VecRaw {
    const int16_t* rows;  // RowPointers::raw, at the entry of column x0
    VANDREL_ROWS16_INLINE typename L::V operator()(int dx, int dy) const {
        const int t = Set + dx;
        return L::Load(rows + (dy + 2) * kRawRow<L> + (t & 1) * Rings<L>::kEntries + FloorHalf(t));
    }
};

// Greens around lane set `Set` of row y, whose green sites have parity
// `GreenParity`: the raw sample at a green site, else the ring's estimate.
template <class L, int Set, int GreenParity>
struct VecGreen {
    const int16_t* rows;    // RowPointers::raw, at the entry of column x0
    const int16_t* greens;  // RowPointers::green, at the entry of column x0
    VANDREL_ROWS16_INLINE typename L::V operator()(int dx, int dy) const {
        const int t = Set + dx;
        if ((t & 1) == (GreenParity ^ (dy & 1))) {
            return L::Load(rows + (dy + 2) * kRawRow<L> + (t & 1) * Rings<L>::kEntries +
                           FloorHalf(t));
        }
        return L::Load(greens + (dy + 1) * kGreenRow<L> + FloorHalf(t));
    }
};

// ---- greens

template <typename T, class L, int ColourSet>
VANDREL_ROWS16_INLINE void GreenStep(const Strip<T, L>& s, const RowPointers<L>& p, int16_t* out,
                                     int16_t* copy, int x0, typename L::V max) {
    const int index = s.Index(x0);
    const VecRaw<L, ColourSet> r{p.raw + index};
    const typename L::V green = edge_terms::GreenEstimate(r, max);
    L::Store(out + index, green);
    L::Store(copy + index, green);
}

// The estimates of the interior red and blue sites of row y in columns a .. b
// (a, b of the row's colour parity) as whole vectors; returns the first
// column left for single sites.
template <typename T, class L, int ColourSet>
int GreenSteps(const Strip<T, L>& s, int y, int a, int b) {
    constexpr int kStep = 2 * L::kLanes;
    const RowPointers<L> p = RowsAround(s, y);
    int16_t* out = s.ring.green[y % 3];
    int16_t* copy = s.ring.green[y % 3 + 3];
    const typename L::V max = L::Splat(s.f.max);
    int x = a;
    for (; x + kStep - 2 <= b; x += kStep) {
        GreenStep<T, L, ColourSet>(s, p, out, copy, x - ColourSet, max);
    }
    const int back = b - (kStep - 2);
    if (x <= b && back >= a) {
        GreenStep<T, L, ColourSet>(s, p, out, copy, back - ColourSet, max);
        x = back + kStep;
    }
    return x;
}

// The greens of the red and blue sites of row y that the strip's colours read
// (columns xBegin - 1 .. xEnd): estimates in the interior, the border fill's
// on the ring.
template <typename T, class L>
void GreenRow(const Strip<T, L>& s, int y) {
    const edge_strips::Frame<T>& f = s.f;
    const int parity = s.ColourParity(y);
    int lo = s.xBegin - 1 > 1 ? s.xBegin - 1 : 1;
    const int hi = s.xEnd < f.width - 2 ? s.xEnd : f.width - 2;
    lo += (lo & 1) != parity;
    const auto max = static_cast<uint32_t>(f.max);
    const bool borderRow = y < 2 || y > f.height - 3;
    auto single = [&](int x) {
        const bool ring = borderRow || x < 2 || x > f.width - 3;
        s.SetGreen(x, y,
                   ring ? static_cast<int>(InnerRingGreenAt(f.raw, f.width, x, y, max))
                        : edge_terms::GreenEstimate(edge_strips::OneRaw<T>{f, x, y}, f.max));
    };
    int x = lo;
    if (!borderRow) {
        for (; x < 2 && x <= hi; x += 2) single(x);
        int b = hi < f.width - 3 ? hi : f.width - 3;  // the last interior site
        b -= (b & 1) != parity;
        if (x <= b) {
            x = parity == 0 ? GreenSteps<T, L, 0>(s, y, x, b) : GreenSteps<T, L, 1>(s, y, x, b);
        }
    }
    for (; x <= hi; x += 2) single(x);
}

// ---- colours

// The vector positions x0 of columns xBegin .. xEnd - 1 of a row, step(x0)
// for each; returns the first column left for single pixels. The last
// position may overlap the one before it: both give the same values.
template <typename T, class L, typename Step>
VANDREL_ROWS16_INLINE int ForEachStep(const Strip<T, L>& s, Step step) {
    constexpr int kStep = 2 * L::kLanes;
    int x = s.xBegin;
    for (; x + kStep <= s.xEnd; x += kStep) step(x);
    const int back = (s.xEnd - kStep) & ~1;
    if (x < s.xEnd && back >= s.xBegin) {
        step(back);
        x = back + kStep;
    }
    return x;
}

// Passes 2 and 3 of row y in three loops, each short enough for the
// processor to run several steps side by side: the green sites' colours
// (lane set GreenParity), the red or blue sites' missing colour (the other
// set), each into the ring's row of interpolations, limited; then the pixels,
// with the raw samples and greens. `RowColour` is the channel of the row's red
// or blue sites.
template <typename T, class L, int GreenParity, int RowColour>
__attribute__((flatten)) int ColourSteps(const Strip<T, L>& s, int y) {
    constexpr int kColourSet = 1 - GreenParity, kOther = 2 - RowColour;
    using V = typename L::V;
    const RowPointers<L> p = RowsAround(s, y);
    const V max = L::Splat(s.f.max);
    int16_t* horizontal = s.ring.colours[0];
    int16_t* vertical = s.ring.colours[1];
    int16_t* other = s.ring.colours[2];
    ForEachStep(
        s, [&](int x0) __attribute__((always_inline)) {
            const int index = s.Index(x0);
            const VecRaw<L, GreenParity> r{p.raw + index};
            const VecGreen<L, GreenParity, GreenParity> g{p.raw + index, p.green + index};
            V h, v;
            edge_terms::GreenSiteColours(r, g, true, h, v);
            L::Store(horizontal + index, L::Clamp(h, max));
            L::Store(vertical + index, L::Clamp(v, max));
        });
    ForEachStep(
        s, [&](int x0) __attribute__((always_inline)) {
            const int index = s.Index(x0);
            const VecRaw<L, kColourSet> r{p.raw + index};
            const VecGreen<L, kColourSet, GreenParity> g{p.raw + index, p.green + index};
            L::Store(other + index, L::Clamp(edge_terms::ColourSiteOther(r, g, true), max));
        });
    return ForEachStep(
        s, [&](int x0) __attribute__((always_inline)) {
            const int index = s.Index(x0);
            const VecRaw<L, GreenParity> green{p.raw + index};
            const VecRaw<L, kColourSet> colour{p.raw + index};
            V channel[3][2];
            channel[1][GreenParity] = green(0, 0);
            channel[RowColour][GreenParity] = L::Load(horizontal + index);
            channel[kOther][GreenParity] = L::Load(vertical + index);
            channel[RowColour][kColourSet] = colour(0, 0);
            channel[1][kColourSet] = L::Load(p.green + kGreenRow<L> + index);
            channel[kOther][kColourSet] = L::Load(other + index);
            L::StorePixels(s.f.Pixel(x0, y), s.f.channels, channel);
        });
}

template <typename T, class L>
void ColourRow(const Strip<T, L>& s, int y) {
    const edge_strips::Frame<T>& f = s.f;
    const int colourParity = s.ColourParity(y);
    const int rowColour = f.Site(colourParity, y);
    const int otherColour = 2 - rowColour;
    using Steps = int (*)(const Strip<T, L>&, int);
    static constexpr Steps kSteps[2][2] = {{ColourSteps<T, L, 0, 0>, ColourSteps<T, L, 0, 2>},
                                           {ColourSteps<T, L, 1, 0>, ColourSteps<T, L, 1, 2>}};
    int x = kSteps[1 - colourParity][rowColour == 2](s, y);
    struct OneGreen {
        const Strip<T, L>& s;
        int x, y;
        int operator()(int dx, int dy) const { return s.GreenAt(x + dx, y + dy); }
    };
    for (; x < s.xEnd; ++x) {
        const edge_strips::OneRaw<T> r{f, x, y};
        const OneGreen g{s, x, y};
        T* px = f.Pixel(x, y);
        if (((x & 1) != colourParity)) {
            int a, b;
            edge_terms::GreenSiteColours(r, g, true, a, b);
            px[1] = static_cast<T>(r(0, 0));
            px[rowColour] = static_cast<T>(edge_terms::Limit(a, f.max));
            px[otherColour] = static_cast<T>(edge_terms::Limit(b, f.max));
        } else {
            px[1] = static_cast<T>(g(0, 0));
            px[rowColour] = static_cast<T>(r(0, 0));
            px[otherColour] =
                static_cast<T>(edge_terms::Limit(edge_terms::ColourSiteOther(r, g, true), f.max));
        }
    }
}

// ---- the frame

// The interior rows of the frame's band in column strips.
template <typename T, class L>
VANDREL_ROWS16_INLINE void WalkStrips(const EdgeFrame& frame) {
    const edge_strips::Frame<T> f = edge_strips::Frame<T>::Of(frame);
    const int yFirst = frame.yBegin > 2 ? frame.yBegin : 2;
    const int yLast = frame.yEnd - 1 < f.height - 3 ? frame.yEnd - 1 : f.height - 3;
    if (yFirst > yLast || f.width < 5) return;
    Rings<L> ring;
    for (int xBegin = 2; xBegin <= f.width - 3; xBegin += kStrip) {
        const int xEnd = xBegin + kStrip < f.width - 2 ? xBegin + kStrip : f.width - 2;
        const Strip<T, L> s{f, ring, xBegin - 4, xBegin, xEnd};
        for (int y = yFirst - 3; y <= yFirst + 2; ++y) {
            if (y >= 0 && y < f.height) SplitRow(s, y);
        }
        GreenRow(s, yFirst - 1);
        GreenRow(s, yFirst);
        for (int y = yFirst; y <= yLast; ++y) {
            if (y + 3 < f.height) SplitRow(s, y + 3);
            GreenRow(s, y + 1);
            ColourRow(s, y);
        }
    }
}

#undef VANDREL_ROWS16_INLINE

}  // namespace
}  // namespace edge_rows16
}  // namespace vandrel
