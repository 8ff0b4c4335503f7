#pragma once
// Whether a region holds a point, found by binary search: a QRegion keeps
// its rectangles in y-x bands (sorted by top, the rectangles of one band
// sharing top and bottom and sorted by left), so the band of the point and
// then its rectangle are found in logarithmic time, where QRegion::contains
// walks every rectangle. The hit region of a long stroke has thousands.
#include <QPoint>
#include <QRegion>

bool regionContains(const QRegion& region, const QPoint& p);
