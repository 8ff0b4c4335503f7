#pragma once
// The shapes that measure two circles at once: the annulus (two circles
// around one centre: both diameters, the ring width and the ring area) and
// two independent circles, drawn from centre and rim point or through three
// rim points each (both diameters and the distance of the centres). Each is
// hit on the circle lines (and the centre line) once complete.
#include "measure/shapes/shape.h"

// What the three share: circle squares, their bands, and the stack of
// label lines above the label root once complete.
class ZxTwoCircleShape : public ZxShape {
  public:
    explicit ZxTwoCircleShape(eShapeType type);
    explicit ZxTwoCircleShape(const ZxShape* other) : ZxShape(other) {}

    // False until complete, then the base hit test on the circle bands.
    bool isMoved(const QPointF& p) override;
    // The shown label lines' box; empty until complete.
    QRectF getLabelUpdateRect() const override;
    // The squares of the first and the second circle; all zero until the
    // circle is defined.
    virtual QRectF getRect1() const = 0;
    virtual QRectF getRect2() const = 0;

  protected:
    // 3 for the annulus, 4 and 6 for the two-circle classes.
    int completeCount() const;
    bool isComplete() const { return m_pts.size() == completeCount(); }
    // The square (c - r, c - r, 2r, 2r).
    static QRectF circleSquare(const QPointF& centre, double radius);
    // The band of a circle square; empty for an all-zero square.
    static QRegion squareBand(const QRectF& square, int w);
    // The label lines, line 0 first: the distance when shown and offered,
    // then the second and the first diameter when shown; only when complete.
    QStringList labelLines() const;
    // Draws the ellipse in the square, unless it is all zero.
    void drawCircle(QPainter& painter, const QRectF& square) const;
};

// What the annulus and the two circles share: each circle is a point of the
// shape as its centre and one on its rim.
class ZxCentreRimCircles : public ZxTwoCircleShape {
  public:
    using ZxTwoCircleShape::ZxTwoCircleShape;
    // Circle 1 around P0 through P1.
    QRectF getRect1() const override;
    // Circle 2 around P0 through P2 for the annulus, around P2 through P3
    // for the two circles.
    QRectF getRect2() const override;

  private:
    // The square of the circle around point `centre` through point `rim`;
    // all zero until the rim point exists.
    QRectF squareOfPoints(int centre, int rim) const;
};

// A ring: P0 the common centre, P1 a rim point of the first circle, P2 one
// of the second.
class ZxAnnulus : public ZxCentreRimCircles {
  public:
    ZxAnnulus();
    explicit ZxAnnulus(const ZxShape* other) : ZxCentreRimCircles(other) {}
    // The square of the larger circle with three points, of the first with
    // two; all zero otherwise.
    QRectF getDrawRect() const override;
    QPointF getLabelRoot() const override;
    // The bands of the circles defined so far.
    QRegion getUpdateRegion(int w) const override;
    // 2 |P1 - P0|, from two points.
    double getDiameter() const override;
    // 2 |P2 - P0|, from three points.
    double getDiameter2() const override;
    // The ring width |d1 - d2| / 2, from three points.
    double getDistance() const override;
    // The ring area |pi (d1/2)^2 - pi (d2/2)^2|, from three points.
    double getArea() const override;
    void paintShapePrivate(QPainter& painter) const override;
};

// Two circles from centre and rim point: P0, P1 the first, P2, P3 the
// second.
class ZxTwoCircles : public ZxCentreRimCircles {
  public:
    ZxTwoCircles();
    explicit ZxTwoCircles(const ZxShape* other) : ZxCentreRimCircles(other) {}
    // The box around both circle squares when complete; all zero otherwise.
    QRectF getDrawRect() const override;
    // The midpoint of the two centres when complete.
    QPointF getLabelRoot() const override;
    // Circle 1 from two points, the centre line from three, circle 2 from
    // four.
    QRegion getUpdateRegion(int w) const override;
    // 2 |P1 - P0| when complete.
    double getDiameter() const override;
    // 2 |P3 - P2| when complete.
    double getDiameter2() const override;
    // |P2 - P0| when complete.
    double getDistance() const override;
    void paintShapePrivate(QPainter& painter) const override;
};

// Two circles through three rim points each: P0-P2 the first, P3-P5 the
// second. The centres C1 and C2 are derived points (m_distPts): C1 from the
// third point on, C2 with all six; handles 6 and 7 sit on them and drag a
// whole circle, kept inside the image.
class Zx3PtTwoCircles : public ZxTwoCircleShape {
  public:
    Zx3PtTwoCircles();
    explicit Zx3PtTwoCircles(const ZxShape* other) : ZxTwoCircleShape(other) {}
    // Index 6 or 7 of a complete shape moves circle 1 or 2 so that its
    // centre goes to p; points 2 and 5, and points 0, 1, 3, 4 of a complete
    // shape, refresh the centres; everything else is the base rule.
    void setPt(int index, const QPointF& p) override;
    // From C1 to C2 (width and height may be negative) when complete.
    QRectF getDrawRect() const override;
    // One handle per point, then one on each centre found.
    QList<QRectF> getResizeRects() override;
    // The midpoint of C1 and C2 (either (0, 0) until it can be found).
    QPointF getLabelRoot() const override;
    // The bands of both circles and, when complete, the centre line.
    QRegion getUpdateRegion(int w) const override;
    void updateDistPts() override;
    // 2 |C1 - P0| when complete; 0 for collinear rim points.
    double getDiameter() const override;
    // 2 |C2 - P3| when complete.
    double getDiameter2() const override;
    // |C2 - C1| when complete.
    double getDistance() const override;
    void paintShapePrivate(QPainter& painter) const override;

    QRectF getRect1() const override;
    QRectF getRect2() const override;
    QPointF getCenter1() const;
    QPointF getCenter2() const;
    QPointF calcCenter(const QPointF& a, const QPointF& b, const QPointF& c) const;
    bool isCollinear(const QPointF& a, const QPointF& b, const QPointF& c) const;
    // The square around centre c through p; all zero for a radius of 0.
    QRectF calcRect(const QPointF& centre, const QPointF& p) const;
    using ZxShape::adjustDiff;
    // d clamped so that a, b and c moved by it stay inside the image.
    QPointF adjustDiff(const QPointF& d, const QPointF& a, const QPointF& b,
                       const QPointF& c) const;

  private:
    // Moves the three points of circle `circle` (0 or 1) so that its centre
    // goes to p, as far as the image allows.
    void moveCircle(int circle, const QPointF& p);
};
