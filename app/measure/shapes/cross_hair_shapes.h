#pragma once
// The two cross-hair lines: a horizontal and a vertical line across the
// image that measure nothing and show no label. They move only across
// their own direction and are not kept inside the image; they have a
// handle on each point and one on their midpoint, and cannot be resized.
#include "measure/shapes/shape.h"

class ZxCrossLine : public ZxShape {
  public:
    using ZxShape::ZxShape;

    // The line band test; hidden and locked lines are not hit.
    bool isMoved(const QPointF& p) override;
    bool isResized(const QPointF& p) const override;
    // Shifts every point across the line (y for the horizontal line, x for
    // the vertical one), without any bound.
    void moveDiff(const QPointF& d) override;
    QList<QRectF> getResizeRects() override;
    QRegion getUpdateRegion(int w) const override;
    void paintShapePrivate(QPainter& painter) const override;

  private:
    // Horizontal for CrossHLine, vertical for CrossVLine.
    Qt::Orientation along() const;
};

class ZxCrossHLine : public ZxCrossLine {
  public:
    ZxCrossHLine() : ZxCrossLine(CrossHLine) {}
    explicit ZxCrossHLine(const ZxShape* other) : ZxCrossLine(other) {}
};

class ZxCrossVLine : public ZxCrossLine {
  public:
    ZxCrossVLine() : ZxCrossLine(CrossVLine) {}
    explicit ZxCrossVLine(const ZxShape* other) : ZxCrossLine(other) {}
};
