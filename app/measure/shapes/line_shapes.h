#pragma once
// The straight two-point lines that measure their length: the horizontal
// line, the vertical line, the free line and the arrow. Each is complete
// with exactly two points and shows one length label centred above its
// midpoint.
#include "measure/shapes/shape.h"

// What the four length lines share.
class ZxLengthLine : public ZxShape {
  public:
    explicit ZxLengthLine(eShapeType type);
    explicit ZxLengthLine(const ZxShape* other) : ZxShape(other) {}

    // The distance P0-P1 with exactly two points, else -1.
    double getLength() const override;
    QPointF getStartPt() const override;
    QPointF getEndPt() const override;
    // The midpoint with exactly two points, else (0, 0).
    QPointF getLabelRoot() const override;
    QRectF getLabelUpdateRect() const override;
    // The band around P0-P1 with at least two points, else empty.
    QRegion getUpdateRegion(int w) const override;

  protected:
    bool isComplete() const { return m_pts.size() == 2; }
    // The length line, when complete and shown.
    QStringList labelLines() const;
    // The segment P0-P1 and the label, when complete.
    void paintSegment(QPainter& painter) const;
};

// The band 4 pixels either side of an axis-parallel line between its ends:
// a horizontal band spans x from P0 to P1 and y from P0.y - 4 to P1.y + 4,
// a vertical one the same turned. Edges count; a band of zero length holds
// nothing.
bool isOnLineBand(const QPointF& p0, const QPointF& p1, const QPointF& p, Qt::Orientation along);

class ZxHLine : public ZxLengthLine {
  public:
    ZxHLine() : ZxLengthLine(HLine) {}
    explicit ZxHLine(const ZxShape* other) : ZxLengthLine(other) {}
    // The band test; hidden and locked lines are not hit.
    bool isMoved(const QPointF& p) override;
    // Existing points take only the new x; later points keep the first
    // point's height.
    void setPt(int index, const QPointF& p) override;
    void paintShapePrivate(QPainter& painter) const override { paintSegment(painter); }
};

class ZxVLine : public ZxLengthLine {
  public:
    ZxVLine() : ZxLengthLine(VLine) {}
    explicit ZxVLine(const ZxShape* other) : ZxLengthLine(other) {}
    bool isMoved(const QPointF& p) override;
    // Existing points take only the new y; later points keep the first
    // point's x.
    void setPt(int index, const QPointF& p) override;
    void paintShapePrivate(QPainter& painter) const override { paintSegment(painter); }
};

class ZxArbLine : public ZxLengthLine {
  public:
    ZxArbLine() : ZxLengthLine(ArbLine) {}
    explicit ZxArbLine(const ZxShape* other) : ZxLengthLine(other) {}
    bool isMoved(const QPointF& p) override;
    void paintShapePrivate(QPainter& painter) const override { paintSegment(painter); }
};

// An arrow from its tail P0 to its tip P1; the two head corners, 24 pixels
// back from the tip and 15.84 to either side, are its derived points.
class ZxArrow : public ZxLengthLine {
  public:
    ZxArrow() : ZxLengthLine(Arrow) {}
    explicit ZxArrow(const ZxShape* other) : ZxLengthLine(other) {}
    bool isMoved(const QPointF& p) override;
    void setPt(int index, const QPointF& p) override;
    // Shaft and head, with exactly two points.
    QRegion getUpdateRegion(int w) const override;
    // Rebuilds the head corners, with exactly two points.
    void updateExternShape() override;
    // A start marker with one point; shaft, head and label with two.
    void paintShapePrivate(QPainter& painter) const override;
};
