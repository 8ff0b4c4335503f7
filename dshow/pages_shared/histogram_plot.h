#pragma once
// Geometry of the histogram plot: where the level markers, axis ticks and
// curve points lie in a plot rectangle, which marker a point hits, and the
// level a drop position stands for. Levels are 0..255 across the width.
#include <array>
#include <vector>

namespace vandrel::pages {

struct PlotRect {
    int left;
    int top;
    int right;
    int bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct PlotPoint {
    int x;
    int y;
};

using HistogramChannel = std::array<float, 256>;

enum class MarkerHit { none = 0, low = 1, high = 2 };

// x of level `level` (double precision, divided first).
int LevelX(const PlotRect& plot, unsigned level);

// The marker within `tolerance` pixels of x, over the plot's height; the
// low marker first.
MarkerHit HitMarker(const PlotRect& plot, unsigned low, unsigned high, int x, int y, int tolerance);

// The level of drop position x, within 0..255.
unsigned LevelAtX(const PlotRect& plot, int x);

// The axis tick of 50 × k (k = 1..4), in integer arithmetic.
int TickX(const PlotRect& plot, unsigned k);

// The curve of one channel's counts, scaled to its largest count; empty
// when every count is 0 (nothing is drawn then).
std::vector<PlotPoint> CurvePoints(const PlotRect& plot, const HistogramChannel& counts);

// Where a channel's markers are drawn: a marker being dragged at the drag
// position; otherwise at its level, the low one kept off the frame's left
// edge and the high one off its right.
struct MarkerDrag {
    bool low = false;
    bool high = false;
    int x = 0;
};
struct MarkerLines {
    int lowX;
    int highX;
};
MarkerLines MarkerLinesOf(const PlotRect& plot, unsigned low, unsigned high,
                          const MarkerDrag& drag);

}  // namespace vandrel::pages
