/*
 * Measures, hit-tests and paints the straight lines, with the length, label and update region
 * shared by all four. The horizontal and vertical lines stay straight because their setPt drops
 * the coordinate that would tilt them, which lets a plain rectangle serve as their hit band. The
 * arrow also keeps two head corners in m_externPts; these depend on both points and must be
 * rebuilt when either changes, before the arrow is painted or its region is taken.
 */
#include "measure/shapes/line_shapes.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kBandHalfWidth = 4;
constexpr double kHeadLength = 24;
constexpr double kHeadHalfWidth = 15.84;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

}  // namespace

bool isOnLineBand(const QPointF& p0, const QPointF& p1, const QPointF& p, Qt::Orientation along) {
    // A line drawn from right to left or upwards gives a negative width or height, which
    // QRectF::contains copes with. From (50, 20) to (10, 20) the band covers x 10 to 50 and y 16
    // to 24, so (30, 23) is a hit.
    const QRectF band = along == Qt::Horizontal
                            ? QRectF(p0.x(), p0.y() - kBandHalfWidth, p1.x() - p0.x(),
                                     p1.y() - p0.y() + 2 * kBandHalfWidth)
                            : QRectF(p0.x() - kBandHalfWidth, p0.y(),
                                     p1.x() - p0.x() + 2 * kBandHalfWidth, p1.y() - p0.y());
    return band.contains(p);
}

ZxLengthLine::ZxLengthLine(eShapeType type) : ZxShape(type) {
    m_shapeLabel = LabelBitLength;
    m_showLabel = LabelBitLength;
}

double ZxLengthLine::getLength() const {
    return isComplete() ? distance(m_pts[0], m_pts[1]) : -1;
}

QPointF ZxLengthLine::getStartPt() const {
    return getPt(0);
}

QPointF ZxLengthLine::getEndPt() const {
    return getPt(1);
}

QPointF ZxLengthLine::getLabelRoot() const {
    return isComplete() ? (m_pts[0] + m_pts[1]) / 2 : QPointF(0, 0);
}

QStringList ZxLengthLine::labelLines() const {
    if (!isComplete() || !shows(LabelBitLength)) return {};
    return {getLabelText(LabelLength, 0)};
}

QRectF ZxLengthLine::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxLengthLine::getUpdateRegion(int w) const {
    return m_pts.size() >= 2 ? lineRegion(m_pts[0], m_pts[1], w) : QRegion();
}

void ZxLengthLine::paintSegment(QPainter& painter) const {
    if (!isComplete()) return;
    painter.drawLine(m_pts[0] + m_offset, m_pts[1] + m_offset);
    drawLabelLines(painter, labelLines(), true);
}

bool ZxHLine::isMoved(const QPointF& p) {
    return isPickable() && m_pts.size() >= 2 && isOnLineBand(m_pts[0], m_pts[1], p, Qt::Horizontal);
}

void ZxHLine::setPt(int index, const QPointF& p) {
    // An index equal to the point count appends a point; anything beyond that would leave a gap
    // and is ignored.
    if (index < 0 || index > m_pts.size()) return;
    // The y of an existing point is left alone, so the line stays level. After a first point (5,
    // 10), setting point 1 to (40, 17) stores (40, 10).
    if (index < m_pts.size())
        m_pts[index].setX(p.x());
    else
        m_pts.append(m_pts.isEmpty() ? p : QPointF(p.x(), m_pts[0].y()));
}

bool ZxVLine::isMoved(const QPointF& p) {
    return isPickable() && m_pts.size() >= 2 && isOnLineBand(m_pts[0], m_pts[1], p, Qt::Vertical);
}

void ZxVLine::setPt(int index, const QPointF& p) {
    if (index < 0 || index > m_pts.size()) return;
    // The same with the axes swapped: after (5, 10), setting point 1 to (9, 40) stores (5, 40).
    if (index < m_pts.size())
        m_pts[index].setY(p.y());
    else
        m_pts.append(m_pts.isEmpty() ? p : QPointF(m_pts[0].x(), p.y()));
}

bool ZxArbLine::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

bool ZxArrow::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

void ZxArrow::setPt(int index, const QPointF& p) {
    ZxShape::setPt(index, p);
    // Must follow the base call, since the head is computed from the stored points and would
    // otherwise belong to the former ones.
    if (isComplete()) updateExternShape();
}

void ZxArrow::updateExternShape() {
    if (!isComplete()) return;
    m_externPts.clear();
    const QPointF& tail = m_pts[0];
    const QPointF& tip = m_pts[1];
    QPointF u;
    // Taken apart from the general case because it also catches a tail and tip that coincide,
    // where the distance is 0 and the division would fail; the direction is then (0, 1).
    if (tail.x() == tip.x())
        u = QPointF(0, tail.y() > tip.y() ? -1 : 1);
    else
        u = (tip - tail) / distance(tail, tip);
    // The unit vector at right angles to the shaft. For a tail at (0, 0) and a tip at (100, 0), u
    // is (1, 0) and n is (0, -1), so the corners are (76, -15.84) and (76, 15.84).
    const QPointF n(u.y(), -u.x());
    m_externPts << tip - kHeadLength * u + kHeadHalfWidth * n
                << tip - kHeadLength * u - kHeadHalfWidth * n;
}

QRegion ZxArrow::getUpdateRegion(int w) const {
    // The corners are stored apart from the points, so their count is tested too before they are
    // indexed.
    if (!isComplete() || m_externPts.size() < 2) return QRegion();
    return lineRegion(m_pts[0], m_pts[1], w)
        .united(lineRegion(m_pts[1], m_externPts[0], w))
        .united(lineRegion(m_pts[1], m_externPts[1], w));
}

void ZxArrow::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() == 1) {
        painter.drawLine(m_pts[0] + m_offset, m_pts[0] + m_offset);
        return;
    }
    if (!isComplete() || m_externPts.size() < 2) return;
    const QPointF tip = m_pts[1] + m_offset;
    painter.drawLine(m_pts[0] + m_offset, tip);
    painter.drawLine(tip, m_externPts[0] + m_offset);
    painter.drawLine(tip, m_externPts[1] + m_offset);
    drawLabelLines(painter, labelLines(), true);
}
