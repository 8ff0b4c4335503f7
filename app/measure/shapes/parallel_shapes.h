#pragma once
// The shapes that measure between lines and points, keeping their geometry
// by constraining points as they are set (while drawing and while a handle
// is dragged): two parallel lines and their distance, two pairs of
// parallel lines and the distance of their centre lines, the perpendicular
// distance of a point from a line, and a line with a second line
// perpendicular to it and both lengths.
#include "measure/shapes/shape.h"

// The foot of q on the line through c parallel to the line through r and
// s: (c.x, q.y) when r-s is vertical within 1e-6 pixels.
QPointF footOnParallel(const QPointF& q, const QPointF& c, const QPointF& r, const QPointF& s);
// The foot of q on the line through c with slope k.
QPointF footOnSlope(const QPointF& q, const QPointF& c, double k);

// What the four share: derived points, the distance label on the complete
// shape and the red label painting.
class ZxLineSetShape : public ZxShape {
  public:
    // A shape of that type that offers and shows the label bits `labels`.
    ZxLineSetShape(eShapeType type, tagShapeLabel labels);
    explicit ZxLineSetShape(const ZxShape* other) : ZxShape(other) {}

    // False until complete, then the base hit test.
    bool isMoved(const QPointF& p) override;
    QRectF getLabelUpdateRect() const override;

  protected:
    // 4, 8, 3 and 4 points.
    int completeCount() const;
    bool isComplete() const { return m_pts.size() == completeCount(); }
    // The shown label lines of the complete shape, line 0 first.
    virtual QStringList labelLines() const;
    // The segments as one region of bands.
    QRegion segmentsRegion(const QVector<QLineF>& segments, int w) const;
    // Solid segments with the pen, dashed ones with a dashed copy of it,
    // then the label lines in red without antialiasing.
    void paintSegments(QPainter& painter, const QVector<QLineF>& solid,
                       const QVector<QLineF>& dashed) const;
    // The point slides along the line through its old position parallel to
    // P0-P1 (only its y changes when P0-P1 is vertical).
    QPointF slideParallel(const QPointF& old, const QPointF& q) const;
};

// What the two shapes of parallel lines share: the distance from d0 to its
// foot d1 on the other line, labelled at its middle once complete.
class ZxParallelDistanceShape : public ZxLineSetShape {
  public:
    explicit ZxParallelDistanceShape(eShapeType type) : ZxLineSetShape(type, LabelBitDistance) {}
    explicit ZxParallelDistanceShape(const ZxShape* other) : ZxLineSetShape(other) {}
    QPointF getLabelRoot() const override;
    double getDistance() const override;
};

// P0-P1 the first line, P2-P3 the parallel line; d0 the midpoint of the
// first line, d1 its foot on the second.
class ZxParallel : public ZxParallelDistanceShape {
  public:
    ZxParallel() : ZxParallelDistanceShape(Parallel) {}
    explicit ZxParallel(const ZxShape* other) : ZxParallelDistanceShape(other) {}
    void setPt(int index, const QPointF& p) override;
    QRegion getUpdateRegion(int w) const override;
    void updateDistPts() override;
    void paintShapePrivate(QPainter& painter) const override;
};

// Four lines parallel to P0-P1: (P0 P1) and (P2 P3) give the centre line
// e0-e1, (P4 P5) and (P6 P7) the centre line e2-e3; d0 is the midpoint of
// e0-e1 and d1 its foot on the line through e2. Lines drawn in opposite
// directions pair their ends crosswise.
class ZxTwoParallels : public ZxParallelDistanceShape {
  public:
    ZxTwoParallels() : ZxParallelDistanceShape(TwoParallels) {}
    explicit ZxTwoParallels(const ZxShape* other) : ZxParallelDistanceShape(other) {}
    void setPt(int index, const QPointF& p) override;
    QRegion getUpdateRegion(int w) const override;
    void updateExternShape() override;
    void updateDistPts() override;
    void paintShapePrivate(QPainter& painter) const override;
};

// P0-P1 the line, P2 the point; d0 the foot of P2 on the line, d1 = P2.
class ZxVertical : public ZxLineSetShape {
  public:
    ZxVertical() : ZxLineSetShape(Vertical, LabelBitDistance) {}
    explicit ZxVertical(const ZxShape* other) : ZxLineSetShape(other) {}
    void setPt(int index, const QPointF& p) override;
    QPointF getLabelRoot() const override;
    QRegion getUpdateRegion(int w) const override;
    void updateDistPts() override;
    double getDistance() const override;
    void paintShapePrivate(QPainter& painter) const override;
};

// P0-P1 the first line, P2-P3 the line perpendicular to it; d0 the foot of
// P2 on the first line. Its lengths are the two segments' lengths.
class Zx4PtVertical : public ZxLineSetShape {
  public:
    Zx4PtVertical() : ZxLineSetShape(Vertical4Pt, LabelBitLength) {}
    explicit Zx4PtVertical(const ZxShape* other) : ZxLineSetShape(other) {}
    void setPt(int index, const QPointF& p) override;
    QPointF getLabelRoot() const override;
    QRegion getUpdateRegion(int w) const override;
    void updateDistPts() override;
    // |P0 - P1|, from two points.
    double getLength() const override;
    // |P2 - P3|, from four points.
    double getLength2() const override;
    void paintShapePrivate(QPainter& painter) const override;

  protected:
    QStringList labelLines() const override;

  private:
    // q moved onto the line through c perpendicular to P0-P1.
    QPointF footOnPerpendicular(const QPointF& q, const QPointF& c) const;
};
