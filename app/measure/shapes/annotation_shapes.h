#pragma once
// The shapes that annotate rather than measure: a line of text in a box, a
// scale bar of a given calibrated length with its length above it, and the
// line laid over a feature of known size while calibrating, which shows its
// length in pixels.
#include <QString>

#include "measure/shapes/box_shapes.h"

// A text box spanned by two opposite corners, with the eight handles of the
// rectangle; hit anywhere inside. It has no measure and no label.
class ZxText : public ZxCornerBox {
  public:
    ZxText() : ZxCornerBox(Text) {}
    // The base copy and the text.
    explicit ZxText(const ZxShape* other);
    ~ZxText() override;

    // (0, 0): a text box has no label.
    QPointF getLabelRoot() const override { return QPointF(0, 0); }
    // The box grown by w, in whole pixels.
    QRegion getUpdateRegion(int w) const override;
    QString getText() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }
    // The text centred at the top of the box in the pen's colour, cut with
    // an ellipsis where it is wider than the box.
    void paintShapePrivate(QPainter& painter) const override;

    QString m_text;
};

// A horizontal bar of m_length image pixels centred on its one point, with
// ticks 24 pixels tall at both ends (m_externPts E0-E1 and E2-E3). It can be
// moved but not resized; its label reads its length in the current unit.
class ZxScaleBar : public ZxShape {
  public:
    ZxScaleBar();
    // The base copy and the length.
    explicit ZxScaleBar(const ZxShape* other);

    bool isMoved(const QPointF& p) override;
    bool isResized(const QPointF& p) const override;
    // The base rule, then the ticks.
    void setPt(int index, const QPointF& p) override;
    // From E0 to E3 with the ticks; all zero otherwise.
    QRectF getDrawRect() const override;
    // None.
    QList<QRectF> getResizeRects() override;
    // The bar's point.
    QPointF getLabelRoot() const override;
    QRegion getUpdateRegion(int w) const override;
    // m_length, in pixels.
    double getLength() const override;
    void updateExternShape() override;
    void paintShapePrivate(QPainter& painter) const override;

    // The bar length in image pixels, set by whoever creates the bar.
    double m_length = 0;

  private:
    QLineF bar() const;
};

// The calibration line P0-P1 with end ticks 60 pixels long across it
// (m_externPts T0-T1 and T2-T3); it always shows its length in pixels.
class ZxCalibrationShape : public ZxShape {
  public:
    ZxCalibrationShape() : ZxShape(CalibrationLine) {}
    explicit ZxCalibrationShape(const ZxShape* other) : ZxShape(other) {}

    bool isMoved(const QPointF& p) override;
    // The base rule, then the ticks when both ends exist.
    void setPt(int index, const QPointF& p) override;
    // The midpoint, with both ends.
    QPointF getLabelRoot() const override;
    QRegion getUpdateRegion(int w) const override;
    // |P0 - P1| in pixels with both ends, else -1.
    double getLength() const override;
    void updateExternShape() override;
    void paintShapePrivate(QPainter& painter) const override;
    // The length with two decimals, a blank and "px", whatever the unit.
    QString getCalibrationText() const;

  private:
    bool isComplete() const { return m_pts.size() == 2; }
};
