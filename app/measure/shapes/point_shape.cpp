/*
 * Hit-tests, outlines and paints a one-point mark from a single square: getDrawRect sizes it, and
 * isMoved, getUpdateRegion and paintShapePrivate all start from it, so a change of its side
 * affects all three together.
 */
#include "measure/shapes/point_shape.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kSquareMargin = 12;

int nearest(double v) {
    // Adding 0.5 and flooring sends halves upwards on both sides of zero: 2.5 gives 3 and -2.5
    // gives -2, where std::round would give -3.
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

ZxPoint::ZxPoint() : ZxShape(Point) {
    m_shapeLabel = LabelBitPosition;
    m_showLabel = LabelBitPosition;
}

bool ZxPoint::isMoved(const QPointF& p) {
    return isPickable() && getDrawRect().contains(p);
}

bool ZxPoint::isResized(const QPointF& /*p*/) const {
    return false;
}

QRectF ZxPoint::getDrawRect() const {
    if (m_pts.isEmpty()) return QRectF(0, 0, 0, 0);
    const double side = m_penWidth + kSquareMargin;
    return QRectF(m_pts[0].x() - side / 2, m_pts[0].y() - side / 2, side, side);
}

QPointF ZxPoint::getPosition() const {
    return getPt(0);
}

QPointF ZxPoint::getLabelRoot() const {
    return isComplete() ? m_pts[0] : QPointF(0, 0);
}

QStringList ZxPoint::labelLines() const {
    if (!isComplete() || !shows(LabelBitPosition)) return {};
    return {getLabelText(LabelPosition, 0)};
}

QRectF ZxPoint::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxPoint::getUpdateRegion(int w) const {
    if (m_pts.isEmpty()) return QRegion();
    const QRectF grown = getDrawRect().adjusted(-w, -w, w, w);
    // A QRect built from two corners includes the second one, hence the - 1: pen width 2 and w 3
    // on (50,40) grow the square to 40..60 by 30..50, which becomes pixels 40..59 by 30..49.
    return QRegion(QRect(QPoint(nearest(grown.left()), nearest(grown.top())),
                         QPoint(nearest(grown.right()) - 1, nearest(grown.bottom()) - 1)));
}

void ZxPoint::paintShapePrivate(QPainter& painter) const {
    if (!isComplete()) return;
    const QRectF square = getDrawRect().translated(m_offset);
    const QPointF centre = m_pts[0] + m_offset;
    painter.drawLine(QPointF(square.left(), centre.y()), QPointF(square.right(), centre.y()));
    painter.drawLine(QPointF(centre.x(), square.top()), QPointF(centre.x(), square.bottom()));
    drawLabelLines(painter, labelLines(), true);
}
