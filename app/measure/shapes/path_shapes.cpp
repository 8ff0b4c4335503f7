/*
 * Measures, outlines and paints two shapes built from a point list of free length: a closed
 * polygon and an open curve. Both read the inherited m_pts in image pixels and add the shared
 * m_offset only while painting. In each class labelLines feeds both getLabelUpdateRect and the
 * painting, so the rectangle reported for the label covers the same lines that are drawn.
 */
#include "measure/shapes/path_shapes.h"

#include <QPainter>
#include <QPolygonF>
#include <QVector>
#include <cmath>

namespace {

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

}  // namespace

// ZxPolygon

ZxPolygon::ZxPolygon() : ZxShape(Polygon) {
    m_shapeLabel = LabelBitPerimeter | LabelBitArea;
    m_showLabel = LabelBitPerimeter | LabelBitArea;
}

bool ZxPolygon::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

double ZxPolygon::getPerimeter() const {
    const int n = m_pts.size();
    if (n < 2) return -1;
    double sum = 0;
    // The modulo joins the last vertex back to vertex 0, so two vertices count their edge there
    // and back: (0,0) and (3,4) give 5 + 5 = 10.
    for (int i = 0; i < n; ++i) sum += distance(m_pts[i], m_pts[(i + 1) % n]);
    return sum;
}

double ZxPolygon::getArea() const {
    const int n = m_pts.size();
    if (n < 2) return -1;
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF& p = m_pts[i];
        const QPointF& q = m_pts[(i + 1) % n];
        twice += p.x() * q.y() - p.y() * q.x();
    }
    // The sign of the sum depends on the direction the vertices run in, hence the absolute value:
    // (0,0), (4,0), (0,3) sum to 12 and give 6, and the reverse order sums to -12 and gives the
    // same 6.
    return std::abs(twice) / 2;
}

QPointF ZxPolygon::getLabelRoot() const {
    return m_pts.size() >= 2 ? m_pts[0] : QPointF(0, 0);
}

QStringList ZxPolygon::labelLines() const {
    if (m_pts.size() < 2) return {};
    QStringList lines;
    if (shows(LabelBitArea)) lines << getLabelText(LabelArea, 0);
    if (shows(LabelBitPerimeter)) lines << getLabelText(LabelPerimeter, 0);
    return lines;
}

QRectF ZxPolygon::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxPolygon::getUpdateRegion(int w) const {
    return pathRegion(m_pts, true, w);
}

void ZxPolygon::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() < 2) return;
    painter.drawPolygon(QPolygonF(m_pts.toVector()).translated(m_offset), Qt::OddEvenFill);
    drawLabelLines(painter, labelLines(), true);
}

// ZxCurve

ZxCurve::ZxCurve() : ZxShape(Curve) {
    m_shapeLabel = LabelBitLength;
    m_showLabel = LabelBitLength;
}

bool ZxCurve::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

bool ZxCurve::isResized(const QPointF& /*p*/) const {
    return false;
}

QList<QRectF> ZxCurve::getResizeRects() {
    // The list is a member that outlives the call, so without the clear each call would add the
    // handles again.
    m_resizeRects.clear();
    if (!m_pts.isEmpty()) m_resizeRects.append(handleRect(m_pts.first()));
    if (m_pts.size() > 1) m_resizeRects.append(handleRect(m_pts.last()));
    return m_resizeRects;
}

double ZxCurve::getLength() const {
    double sum = 0;
    for (int i = 0; i + 1 < m_pts.size(); ++i) sum += distance(m_pts[i], m_pts[i + 1]);
    return sum;
}

QPointF ZxCurve::getLabelRoot() const {
    return m_pts.size() >= 2 ? m_pts[0] : QPointF(0, 0);
}

QStringList ZxCurve::labelLines() const {
    if (m_pts.size() < 2 || !shows(LabelBitLength)) return {};
    return {getLabelText(LabelLength, 0)};
}

QRectF ZxCurve::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxCurve::getUpdateRegion(int w) const {
    return pathRegion(m_pts, false, w);
}

void ZxCurve::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() < 2) return;
    QVector<QLineF> segments;
    segments.reserve(m_pts.size() - 1);
    for (int i = 0; i + 1 < m_pts.size(); ++i)
        segments.append(QLineF(m_pts[i] + m_offset, m_pts[i + 1] + m_offset));
    painter.drawLines(segments);
    // The curve keeps antialiasing for its label.
    drawLabelLines(painter, labelLines(), false);
}
