/*
 * Hit-tests, shifts and paints a cross-hair line, with along() choosing from the shape type which
 * axis the band test follows and which coordinate a drag may change.
 */
#include "measure/shapes/cross_hair_shapes.h"

#include <QPainter>

#include "measure/shapes/line_shapes.h"

Qt::Orientation ZxCrossLine::along() const {
    return m_type == CrossHLine ? Qt::Horizontal : Qt::Vertical;
}

bool ZxCrossLine::isMoved(const QPointF& p) {
    return isPickable() && m_pts.size() >= 2 && isOnLineBand(m_pts[0], m_pts[1], p, along());
}

bool ZxCrossLine::isResized(const QPointF& /*p*/) const {
    return false;
}

void ZxCrossLine::moveDiff(const QPointF& d) {
    for (QPointF& p : m_pts) {
        // Only the coordinate across the line changes: a drag by (7, 3) lowers a horizontal line
        // by 3 and ignores the 7.
        if (along() == Qt::Horizontal)
            p.ry() += d.y();
        else
            p.rx() += d.x();
    }
}

QList<QRectF> ZxCrossLine::getResizeRects() {
    ZxShape::getResizeRects();
    // Appended after the base's handles, so those keep their indices.
    if (m_pts.size() >= 2) m_resizeRects.append(handleRect((m_pts[0] + m_pts[1]) / 2));
    return m_resizeRects;
}

QRegion ZxCrossLine::getUpdateRegion(int w) const {
    return m_pts.size() >= 2 ? lineRegion(m_pts[0], m_pts[1], w) : QRegion();
}

void ZxCrossLine::paintShapePrivate(QPainter& painter) const {
    painter.drawLine(getPt(0) + m_offset, getPt(1) + m_offset);
}
