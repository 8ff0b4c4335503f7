/*
 * Maps levels to pixels for drawing and hit tests, and pixels back to levels for drops. Each
 * direction truncates, so a round trip can lose a level: at width 200, level 128 lies at offset
 * 100, which reads back as 127.
 */
#include "dshow/pages_shared/histogram_plot.h"

#include <algorithm>

namespace vandrel::pages {
namespace {

constexpr int kLevelSpan = 255;

int LevelOffset(const PlotRect& plot, unsigned level) {
    return static_cast<int>(static_cast<double>(level) / kLevelSpan * plot.width());
}

bool InStrip(const PlotRect& plot, int centre, int x, int y, int tolerance) {
    return x >= centre - tolerance && x <= centre + tolerance && y >= plot.top && y <= plot.bottom;
}

}  // namespace

int LevelX(const PlotRect& plot, unsigned level) {
    return plot.left + LevelOffset(plot, level);
}

MarkerHit HitMarker(const PlotRect& plot, unsigned low, unsigned high, int x, int y,
                    int tolerance) {
    if (InStrip(plot, LevelX(plot, low), x, y, tolerance)) return MarkerHit::low;
    if (InStrip(plot, LevelX(plot, high), x, y, tolerance)) return MarkerHit::high;
    return MarkerHit::none;
}

unsigned LevelAtX(const PlotRect& plot, int x) {
    // An empty plot would otherwise divide by zero.
    if (plot.width() <= 0) return 0;
    const long long level = static_cast<long long>(x - plot.left) * kLevelSpan / plot.width();
    // Clamped while still signed, because a drop left of the plot gives a negative level.
    return static_cast<unsigned>(std::clamp<long long>(level, 0, kLevelSpan));
}

int TickX(const PlotRect& plot, unsigned k) {
    return plot.left + plot.width() * 50 * static_cast<int>(k) / kLevelSpan;
}

std::vector<PlotPoint> CurvePoints(const PlotRect& plot, const HistogramChannel& counts) {
    const float largest = *std::max_element(counts.begin(), counts.end());
    // Leaving here also keeps the division by `largest` below away from zero.
    if (!(largest > 0.0f)) return {};
    const float step = plot.width() / static_cast<float>(kLevelSpan);
    std::vector<PlotPoint> points;
    points.reserve(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int x = plot.left + static_cast<int>(static_cast<float>(i) * step);
        // The final 1 lifts a zero count to one pixel above `bottom`.
        const int y = plot.bottom - static_cast<int>(counts[i] / largest * plot.height()) - 1;
        points.push_back({x, y});
    }
    return points;
}

MarkerLines MarkerLinesOf(const PlotRect& plot, unsigned low, unsigned high,
                          const MarkerDrag& drag) {
    int lowX = drag.x;
    if (!drag.low) {
        const int offset = LevelOffset(plot, low);
        // In a plot from 0 to 255, level 0 is drawn at 1 and level 255 at 253; a dragged marker
        // takes drag.x without these limits.
        lowX = plot.left + (offset == 0 ? 1 : offset);
    }
    int highX = drag.x;
    if (!drag.high) highX = std::min(LevelX(plot, high), plot.right - 2);
    return {lowX, highX};
}

}  // namespace vandrel::pages
