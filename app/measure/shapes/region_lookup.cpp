#include "measure/shapes/region_lookup.h"

#include <algorithm>

bool regionContains(const QRegion& region, const QPoint& p) {
    const QRect* begin = region.begin();
    const QRect* end = region.end();
    // The last rectangle that starts at or above the point's row.
    const QRect* afterBand =
        std::upper_bound(begin, end, p.y(), [](int y, const QRect& r) { return y < r.top(); });
    if (afterBand == begin) return false;
    const QRect& last = *(afterBand - 1);
    if (last.bottom() < p.y()) return false;  // the row falls between bands
    const QRect* band = std::lower_bound(begin, afterBand, last.top(),
                                         [](const QRect& r, int top) { return r.top() < top; });
    // The last rectangle of the band that starts at or left of the point.
    const QRect* afterLeft = std::upper_bound(band, afterBand, p.x(),
                                              [](int x, const QRect& r) { return x < r.left(); });
    return afterLeft != band && (afterLeft - 1)->right() >= p.x();
}
