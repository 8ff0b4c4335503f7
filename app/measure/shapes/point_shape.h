#pragma once
// A single marked point that reports its position: a plus sign across a
// square of side pen width + 12 centred on the point.
#include "measure/shapes/shape.h"

class ZxPoint : public ZxShape {
  public:
    ZxPoint();
    explicit ZxPoint(const ZxShape* other) : ZxShape(other) {}

    // Inside the square; hidden and locked points are not hit.
    bool isMoved(const QPointF& p) override;
    // A point has a handle but is never resized.
    bool isResized(const QPointF& p) const override;
    // The square; (0, 0, 0, 0) without a point.
    QRectF getDrawRect() const override;
    QRectF getLabelUpdateRect() const override;
    QPointF getLabelRoot() const override;
    // The square grown by w, in whole pixels.
    QRegion getUpdateRegion(int w) const override;
    void paintShapePrivate(QPainter& painter) const override;
    QPointF getPosition() const override;

  private:
    bool isComplete() const { return m_pts.size() == 1; }
    QStringList labelLines() const;
};
