#pragma once
// A circular arc from its start P0 through a point P1 on it to its end P2:
// it reports its length, the angle it sweeps (degrees, counter-clockwise on
// the screen, 0 towards +x and 90 up) and the diameter of its circle.
//
// Three points that lie on a line within a relative tolerance (twice the
// triangle's area at most 1e-4 of the square of its longest side: the arc
// would bulge less than a ten-thousandth of its chord) define no usable
// circle: such an arc has no measures (-1), no label, the bounding box of
// its points as drawing rectangle, and paints and is hit along the line
// P0-P1-P2. So its circle never grows past 5,000 times its size.
#include "measure/shapes/shape.h"

class ZxArc : public ZxShape {
  public:
    ZxArc();
    explicit ZxArc(const ZxShape* other) : ZxShape(other) {}

    // False with fewer than three points, else the base hit test.
    bool isMoved(const QPointF& p) override;
    // The border rectangle with three points, the base rectangle with two,
    // all zero otherwise.
    QRectF getDrawRect() const override;
    QRectF getLabelUpdateRect() const override;
    // P0 with three points.
    QPointF getLabelRoot() const override;
    // Squares every degree along the arc, grown by w.
    QRegion getUpdateRegion(int w) const override;
    // The arc length d * pi * angle / 360.
    double getLength() const override;
    // The swept angle in degrees.
    double getAngle() const override;
    // 2 |P0 - C|.
    double getDiameter() const override;
    void paintShapePrivate(QPainter& painter) const override;

    // The centre of the circle through the shape's (or the given) points.
    QPointF getCenter() const;
    QPointF getCenter(const QPointF& p0, const QPointF& p1, const QPointF& p2) const;
    // The direction of p seen from c, in degrees [0, 360).
    double calcAngle(const QPointF& p, const QPointF& c) const;
    // The range the arc sweeps counter-clockwise from start to end through
    // P1: 0 <= start < 360, start <= end < 720.
    void getAng(double& start, double& end) const;
    void getAng(const QPointF& p0, const QPointF& p1, const QPointF& p2, double& start,
                double& end) const;
    // |P0 - C|.
    double getRadius() const;
    // The bounding rectangle of the arc through the points.
    QRectF getBorderRect(const QPointF& p0, const QPointF& p1, const QPointF& p2) const;
    // The square of the circle for the painter's arc with three points.
    QRectF getPaintRect() const;
    // Three points that define a usable circle (see above).
    bool hasCircle() const;

  private:
    bool isComplete() const { return m_pts.size() == 3; }
    QStringList labelLines() const;
};

// The test behind ZxArc::hasCircle for any three points.
bool arcPointsCollinear(const QPointF& p0, const QPointF& p1, const QPointF& p2);
