#pragma once
// The polygon (closed, its last vertex joins the first) and the curve (an
// open stroke of points), each with as many points as the user gave.
#include "measure/shapes/shape.h"

class ZxPolygon : public ZxShape {
  public:
    ZxPolygon();
    explicit ZxPolygon(const ZxShape* other) : ZxShape(other) {}
    // False with fewer than two vertices, else the edge bands.
    bool isMoved(const QPointF& p) override;
    QRectF getLabelUpdateRect() const override;
    // Vertex 0, with two vertices or more.
    QPointF getLabelRoot() const override;
    // The bands of every edge, the closing one included.
    QRegion getUpdateRegion(int w) const override;
    // Every edge, the closing one included; -1 with fewer than two vertices.
    double getPerimeter() const override;
    // The shoelace area; -1 with fewer than two vertices.
    double getArea() const override;
    void paintShapePrivate(QPainter& painter) const override;

  private:
    QStringList labelLines() const;
};

class ZxCurve : public ZxShape {
  public:
    ZxCurve();
    explicit ZxCurve(const ZxShape* other) : ZxShape(other) {}
    bool isMoved(const QPointF& p) override;
    // A curve is never resized.
    bool isResized(const QPointF& p) const override;
    // A handle on the first point, and one on the last with more than one.
    QList<QRectF> getResizeRects() override;
    QRectF getLabelUpdateRect() const override;
    QPointF getLabelRoot() const override;
    // The bands of the segments; the closing chord is not part of it.
    QRegion getUpdateRegion(int w) const override;
    // The sum of the segments; 0 with fewer than two points.
    double getLength() const override;
    void paintShapePrivate(QPainter& painter) const override;

  private:
    QStringList labelLines() const;
};
