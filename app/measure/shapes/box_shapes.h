#pragma once
// The rectangle and the ellipse, both spanned by two opposite corners in
// the order clicked and resized by eight handles on the corners and the
// edge midpoints. The ellipse is always axis-parallel: its axes are the
// sides of the rectangle.
#include "measure/shapes/shape.h"

// What the rectangle and the ellipse share.
class ZxCornerBox : public ZxShape {
  public:
    using ZxShape::ZxShape;
    // False until both corners exist, else the frame band.
    bool isMoved(const QPointF& p) override;
    // With exactly two corners, eight squares: (x0, y0), (x0, ym), (x0, y1),
    // (xm, y0), (xm, y1), (x1, y0), (x1, ym), (x1, y1); else none.
    QList<QRectF> getResizeRects() override;
    // The middle of the top edge, with exactly two corners.
    QPointF getLabelRoot() const override;

  protected:
    bool isComplete() const { return m_pts.size() == 2; }
};

class ZxRect : public ZxCornerBox {
  public:
    ZxRect();
    explicit ZxRect(const ZxShape* other) : ZxCornerBox(other) {}
    QRectF getLabelUpdateRect() const override;
    // A frame 2w wide around the outline.
    QRegion getUpdateRegion(int w) const override;
    // The horizontal extent; -1 until complete.
    double getLength() const override;
    // The vertical extent; -1 until complete.
    double getWidth() const override;
    QPointF getStartPt() const override;
    QPointF getEndPt() const override;
    double getPerimeter() const override;
    double getArea() const override;
    void paintShapePrivate(QPainter& painter) const override;

  private:
    QStringList labelLines() const;
};

class ZxEllipse : public ZxCornerBox {
  public:
    ZxEllipse();
    explicit ZxEllipse(const ZxShape* other) : ZxCornerBox(other) {}
    QRectF getLabelUpdateRect() const override;
    // A band 2w wide along the ellipse line.
    QRegion getUpdateRegion(int w) const override;
    double getLongAxis() const override;
    double getShortAxis() const override;
    // Ramanujan's second approximation; 0 for coincident corners.
    double getPerimeter() const override;
    double getArea() const override;
    void paintShapePrivate(QPainter& painter) const override;
    // Both axes, dashed.
    void drawAxis(QPainter& painter) const;

  private:
    QStringList labelLines() const;
};
