#pragma once
// The three circle shapes: from the centre and a rim point, from the two
// ends of a diameter, and through three rim points. Each reports the
// diameter, perimeter and area of its circle (pi = 3.1415926), is hit on a
// band along the circle line, and drags whole by its centre handle.
#include <QLineF>

#include "measure/shapes/shape.h"

// The circle through three points, shared by the three-point circle and
// the three-point two circles: whether the points count as collinear (the
// cross product of b - a and c - a below 1e-6), and the centre, a itself
// for collinear points.
bool isCollinearTriple(const QPointF& a, const QPointF& b, const QPointF& c);
QPointF circleCentreThrough(const QPointF& a, const QPointF& b, const QPointF& c);
// The circumcentre by the same arithmetic, with no collinearity test: the
// caller makes sure the points span a triangle.
QPointF circumcentreOf(const QPointF& a, const QPointF& b, const QPointF& c);

// What the three circles share.
class ZxCircleShape : public ZxShape {
  public:
    explicit ZxCircleShape(eShapeType type);
    explicit ZxCircleShape(const ZxShape* other) : ZxShape(other) {}

    // The centre handle, else the band along the circle line; false until
    // complete, and for hidden or locked circles.
    bool isMoved(const QPointF& p) override;
    // A handle other than the centre handle; false for hidden or locked
    // circles.
    bool isResized(const QPointF& p) const override;
    QRectF getLabelUpdateRect() const override;
    // The band about 2w wide centred on the circle line.
    QRegion getUpdateRegion(int w) const override;
    // pi * d, and -1 until complete.
    double getPerimeter() const override;
    // pi * (d / 2)^2, and -1 until complete.
    double getArea() const override;
    // Once complete: the circle in its square, then its diameter when shown
    // and the label lines.
    void paintShapePrivate(QPainter& painter) const override;

  protected:
    // The points the circle needs: 2, or 3 for the three-point circle.
    int completeCount() const;
    bool isComplete() const { return m_pts.size() == completeCount(); }
    // The square (C - d/2, d, d) around the circle.
    static QRectF circleSquare(const QPointF& centre, double diameter);
    // The area, perimeter and diameter lines that are shown, when complete.
    QStringList labelLines() const;
    // One handle per point and, when complete, one on the centre.
    QList<QRectF> rebuildHandlesWithCentre(const QPointF& centre);
    // The dashed diameter: through the centre to the circle's own rim point.
    virtual void drawDiameter(QPainter& painter) const = 0;
    // The diameter when shown, then the label lines.
    void paintDiameterAndLabels(QPainter& painter) const;

  private:
    int centreHandleIndex() const;
    bool centreHandleContains(const QPointF& p) const;
};

// Drawn from its centre P0 and a point P1 on the rim.
class ZxCircle : public ZxCircleShape {
  public:
    ZxCircle() : ZxCircleShape(Circle) {}
    explicit ZxCircle(const ZxShape* other) : ZxCircleShape(other) {}
    QRectF getDrawRect() const override;
    QPointF getLabelRoot() const override;
    double getDiameter() const override;

  protected:
    void drawDiameter(QPainter& painter) const override;
};

// What the two circles drawn from rim points share: their centre is derived,
// and carries a handle of its own after one per point.
class ZxRimCircleShape : public ZxCircleShape {
  public:
    using ZxCircleShape::ZxCircleShape;
    QList<QRectF> getResizeRects() override { return rebuildHandlesWithCentre(getCenter()); }
    // The centre the rim points give; (0, 0) until complete.
    virtual QPointF getCenter() const = 0;
};

// Drawn from the two ends of a diameter.
class Zx2PtCircle : public ZxRimCircleShape {
  public:
    Zx2PtCircle() : ZxRimCircleShape(Circle2Pt) {}
    explicit Zx2PtCircle(const ZxShape* other) : ZxRimCircleShape(other) {}
    QRectF getDrawRect() const override;
    QPointF getLabelRoot() const override;
    double getDiameter() const override;
    // The midpoint of P0 and P1; (0, 0) with fewer than two points.
    QPointF getCenter() const override;
    QPointF calcCenter(const QPointF& p, const QPointF& q) const;

  protected:
    void drawDiameter(QPainter& painter) const override;
};

// Drawn through three points on the rim.
class Zx3PtCircle : public ZxRimCircleShape {
  public:
    Zx3PtCircle() : ZxRimCircleShape(Circle3Pt) {}
    explicit Zx3PtCircle(const ZxShape* other) : ZxRimCircleShape(other) {}
    QRectF getDrawRect() const override;
    QPointF getLabelRoot() const override;
    double getDiameter() const override;
    // With two points the chord between them, with three the circle
    // unless it has no size, its diameter and labels.
    void paintShapePrivate(QPainter& painter) const override;
    // The circumcentre of the three points; (0, 0) with fewer.
    QPointF getCenter() const override;
    // The centre of the circle through a, b and c; a itself when the three
    // are collinear.
    QPointF calcCenter(const QPointF& a, const QPointF& b, const QPointF& c) const;
    bool isCollinear(const QPointF& a, const QPointF& b, const QPointF& c) const;

  protected:
    void drawDiameter(QPainter& painter) const override;
};
