/*
 * Keeps lines parallel or perpendicular while their points are set, and derives from them the
 * points that distances and labels are measured at. Each setPt moves the wanted position onto an
 * allowed line by a foot-of-perpendicular calculation, or hands it to the base class while the
 * point is still free, and then the derived points are computed again. The distance, the label
 * position, the update region and the painting read those derived points, so they must be
 * refreshed after every change to the points. Until a shape has its full number of points,
 * distances are -1 and label positions are (0, 0).
 */
#include "measure/shapes/parallel_shapes.h"

#include <QPainter>
#include <cmath>

namespace {

// Smallest difference in x, or in y for the perpendicular case, that is still used as a divisor.
// Below it the slope would be huge or infinite, so the foot is written down directly.
constexpr double kUpright = 1e-6;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QPointF midpoint(const QPointF& a, const QPointF& b) {
    return (a + b) / 2;
}

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// Replaces point i, or appends it at i == count.
void putPoint(QList<QPointF>& pts, int i, const QPointF& p) {
    // Callers have already turned away an index above the count, so appending never leaves a gap.
    if (i < pts.size())
        pts[i] = p;
    else
        pts.append(p);
}

}  // namespace

QPointF footOnSlope(const QPointF& q, const QPointF& c, double k) {
    // Solves the line through c with slope k together with its perpendicular through q. With k =
    // 1, c = (0, 0) and q = (2, 0), x is 2 / 2 = 1 and the foot is (1, 1).
    const double x = (k * k * c.x() + k * q.y() + q.x() - k * c.y()) / (k * k + 1);
    return QPointF(x, k * x + (c.y() - k * c.x()));
}

// Only the direction from r to s counts, and swapping them changes nothing because both
// differences change sign. If r and s coincide the direction is taken as vertical, which avoids
// dividing 0 by 0.
QPointF footOnParallel(const QPointF& q, const QPointF& c, const QPointF& r, const QPointF& s) {
    if (std::abs(r.x() - s.x()) < kUpright) return QPointF(c.x(), q.y());
    return footOnSlope(q, c, (r.y() - s.y()) / (r.x() - s.x()));
}

// ZxLineSetShape

ZxLineSetShape::ZxLineSetShape(eShapeType type, tagShapeLabel labels) : ZxShape(type) {
    m_shapeLabel = labels;
    m_showLabel = labels;
}

// The number of points at which constraints switch from drawing to dragging; isComplete compares
// with it exactly.
int ZxLineSetShape::completeCount() const {
    switch (m_type) {
        case TwoParallels:
            return 8;
        case Vertical:
            return 3;
        default:
            return 4;
    }
}

bool ZxLineSetShape::isMoved(const QPointF& p) {
    return m_pts.size() >= completeCount() && ZxShape::isMoved(p);
}

QStringList ZxLineSetShape::labelLines() const {
    if (!isComplete() || !shows(LabelBitDistance)) return {};
    return {getLabelText(LabelDistance, 0)};
}

QRectF ZxLineSetShape::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxLineSetShape::segmentsRegion(const QVector<QLineF>& segments, int w) const {
    std::vector<QRegion> bands;
    bands.reserve(segments.size());
    for (const QLineF& s : segments) bands.push_back(lineRegion(s.p1(), s.p2(), w));
    return uniteRegions(std::move(bands));
}

void ZxLineSetShape::paintSegments(QPainter& painter, const QVector<QLineF>& solid,
                                   const QVector<QLineF>& dashed) const {
    // The offset is applied to copies, so the stored points and the measures taken from them stay
    // as they are.
    QVector<QLineF> shifted;
    for (const QLineF& s : solid) shifted << s.translated(m_offset);
    painter.drawLines(shifted);
    shifted.clear();
    for (const QLineF& s : dashed) shifted << s.translated(m_offset);
    if (!shifted.isEmpty()) drawDashedLines(painter, shifted);
    drawLabelLines(painter, labelLines(), true);
}

// With P0 = (0, 0) and P1 = (10, 0), dragging P1 to (14, 5) puts it at (14, 0). The line may grow
// or shrink but can't turn, so the lines parallel to it stay parallel.
QPointF ZxLineSetShape::slideParallel(const QPointF& old, const QPointF& q) const {
    return footOnParallel(q, old, m_pts[0], m_pts[1]);
}

// ZxParallelDistanceShape

double ZxParallelDistanceShape::getDistance() const {
    // Checks the derived points as well as the count, since they are filled in a separate step.
    return isComplete() && m_distPts.size() == 2 ? distance(m_distPts[0], m_distPts[1]) : -1;
}

QPointF ZxParallelDistanceShape::getLabelRoot() const {
    return isComplete() ? midpoint(getDistPt(0), getDistPt(1)) : QPointF(0, 0);
}

// ZxParallel

void ZxParallel::setPt(int index, const QPointF& p) {
    const int n = m_pts.size();
    // An index equal to the count adds the next point; anything beyond it is ignored. This also
    // ensures that P0 to P2 exist when P3 is set.
    if (index < 0 || index > n) return;
    if (index == 3) {
        // P3 is constrained both when it is added and when it is dragged. With P0 = (0, 0), P1 =
        // (10, 0) and P2 = (0, 5), a position of (8, 7) gives P3 = (8, 5).
        putPoint(m_pts, 3, footOnParallel(p, m_pts[2], m_pts[0], m_pts[1]));
    } else if (isComplete() && index < 3) {
        // Each of these points stays on its own line, so dragging changes the lengths of the lines
        // but not the distance between them.
        m_pts[index] = slideParallel(m_pts[index], p);
    } else {
        ZxShape::setPt(index, p);
        return;
    }
    updateDistPts();
}

void ZxParallel::updateDistPts() {
    if (m_pts.size() < 4) return;
    m_distPts.clear();
    // For P0 = (0, 0), P1 = (10, 0) and P2 = (0, 5), d0 is (5, 0) and d1 is (5, 5), a distance of
    // 5.
    const QPointF d0 = midpoint(m_pts[0], m_pts[1]);
    m_distPts << d0 << footOnParallel(d0, m_pts[2], m_pts[0], m_pts[1]);
}

QRegion ZxParallel::getUpdateRegion(int w) const {
    QVector<QLineF> segments;
    if (m_pts.size() >= 2) segments << QLineF(m_pts[0], m_pts[1]);
    // Includes the piece from d1 to P2, which painting draws too. Without it an extension outside
    // the second line would not be covered by the region.
    if (isComplete())
        segments << QLineF(m_pts[2], m_pts[3]) << QLineF(getDistPt(0), getDistPt(1))
                 << QLineF(getDistPt(1), m_pts[2]);
    return segmentsRegion(segments, w);
}

void ZxParallel::paintShapePrivate(QPainter& painter) const {
    QVector<QLineF> solid, dashed;
    if (m_pts.size() >= 2) solid << QLineF(m_pts[0], m_pts[1]);
    if (isComplete()) {
        solid << QLineF(m_pts[2], m_pts[3]);
        // From the foot to the line's point: the extension when the foot
        // falls outside the drawn segment.
        dashed << QLineF(getDistPt(0), getDistPt(1)) << QLineF(getDistPt(1), m_pts[2]);
    }
    paintSegments(painter, solid, dashed);
}

// ZxTwoParallels

void ZxTwoParallels::setPt(int index, const QPointF& p) {
    const int n = m_pts.size();
    if (index < 0 || index > n) return;
    // These are the second ends of the later lines, each held to the direction of P0-P1 through
    // the point before it. The first ends, 2, 4 and 6, can be placed freely while drawing.
    if (index == 3 || index == 5 || index == 7) {
        putPoint(m_pts, index, footOnParallel(p, m_pts[index - 1], m_pts[0], m_pts[1]));
    } else if (isComplete() && index != 8) {
        m_pts[index] = slideParallel(m_pts[index], p);
    } else {
        ZxShape::setPt(index, p);
        return;
    }
    // The centre lines come first because the distance points are computed from them.
    updateExternShape();
    updateDistPts();
}

void ZxTwoParallels::updateExternShape() {
    m_externPts.clear();
    // The centre line of lines (a b) and (c d): ends paired the same way
    // when the lines run the same way, crosswise otherwise.
    auto centreLine = [this](int first) {
        const QPointF &a = m_pts[first], &b = m_pts[first + 1];
        const QPointF &c = m_pts[first + 2], &d = m_pts[first + 3];
        // The sign of the dot product tells whether both lines run the same way. For (0, 0)-(10,
        // 0) and (10, 4)-(0, 4) it is -100, so the crosswise pairs give (0, 2) and (10, 2).
        // Pairing a with c there would shrink the centre line to the single point (5, 2).
        if (dot(b - a, d - c) >= 0)
            m_externPts << midpoint(a, c) << midpoint(b, d);
        else
            m_externPts << midpoint(a, d) << midpoint(b, c);
    };
    // From four to seven points only the first centre line exists; the second needs all eight.
    if (m_pts.size() >= 4) centreLine(0);
    if (m_pts.size() == 8) centreLine(4);
}

void ZxTwoParallels::updateDistPts() {
    if (m_pts.size() < 8 || m_externPts.size() < 4) return;
    m_distPts.clear();
    const QPointF d0 = midpoint(m_externPts[0], m_externPts[1]);
    // The foot lies on the line through e2 in the direction of the first centre line, so the
    // distance is measured at right angles to it.
    m_distPts << d0 << footOnParallel(d0, m_externPts[2], m_externPts[0], m_externPts[1]);
}

QRegion ZxTwoParallels::getUpdateRegion(int w) const {
    QVector<QLineF> segments;
    // Takes the points in pairs; a last point still without its partner is skipped.
    for (int i = 0; i + 1 < m_pts.size(); i += 2) segments << QLineF(m_pts[i], m_pts[i + 1]);
    if (m_externPts.size() >= 2) segments << QLineF(getExternPt(0), getExternPt(1));
    if (isComplete() && m_externPts.size() == 4)
        segments << QLineF(getExternPt(2), getExternPt(3)) << QLineF(getDistPt(0), getDistPt(1))
                 << QLineF(getDistPt(1), getExternPt(2));
    return segmentsRegion(segments, w);
}

void ZxTwoParallels::paintShapePrivate(QPainter& painter) const {
    QVector<QLineF> solid, dashed;
    for (int i = 0; i + 1 < m_pts.size(); i += 2) solid << QLineF(m_pts[i], m_pts[i + 1]);
    if (m_externPts.size() >= 2) dashed << QLineF(getExternPt(0), getExternPt(1));
    if (m_externPts.size() == 4)
        dashed << QLineF(getExternPt(2), getExternPt(3)) << QLineF(getDistPt(0), getDistPt(1))
               << QLineF(getDistPt(1), getExternPt(2));
    paintSegments(painter, solid, dashed);
}

// ZxVertical

void ZxVertical::setPt(int index, const QPointF& p) {
    // No point is constrained here: any of the three may move freely, and the foot follows.
    ZxShape::setPt(index, p);
    updateDistPts();
}

void ZxVertical::updateDistPts() {
    if (m_pts.size() < 3) return;
    m_distPts.clear();
    // P0 serves both as the point on the line and as one end of its direction. For P0 = (0, 0), P1
    // = (10, 0) and P2 = (14, 3) the foot is (14, 0), beyond P1, and the distance is 3.
    m_distPts << footOnParallel(m_pts[2], m_pts[0], m_pts[0], m_pts[1]) << m_pts[2];
}

double ZxVertical::getDistance() const {
    return m_pts.size() >= 3 && m_distPts.size() == 2 ? distance(m_distPts[0], m_pts[2]) : -1;
}

QPointF ZxVertical::getLabelRoot() const {
    return isComplete() ? midpoint(getDistPt(0), m_pts[2]) : QPointF(0, 0);
}

QRegion ZxVertical::getUpdateRegion(int w) const {
    QVector<QLineF> segments;
    if (m_pts.size() >= 2) segments << QLineF(m_pts[0], m_pts[1]);
    if (isComplete()) segments << QLineF(getDistPt(0), m_pts[2]);
    return segmentsRegion(segments, w);
}

void ZxVertical::paintShapePrivate(QPainter& painter) const {
    QVector<QLineF> solid, dashed;
    if (m_pts.size() >= 2) solid << QLineF(m_pts[0], m_pts[1]);
    if (isComplete()) {
        solid << QLineF(m_pts[2], getDistPt(0));
        // Joins the foot to the line when it falls outside P0-P1.
        dashed << QLineF(getDistPt(0), m_pts[0]);
    }
    paintSegments(painter, solid, dashed);
}

// Zx4PtVertical

QPointF Zx4PtVertical::footOnPerpendicular(const QPointF& q, const QPointF& c) const {
    const QPointF &p0 = m_pts[0], &p1 = m_pts[1];
    // A level first line has an upright perpendicular, whose slope can't be written as a number,
    // so x is kept from c and y from q.
    if (std::abs(p0.y() - p1.y()) < kUpright) return QPointF(c.x(), q.y());
    // The negative reciprocal of the first line's slope. For P0 = (0, 0) and P1 = (2, 1), a slope
    // of 0.5, it gives -2 / 1 = -2.
    return footOnSlope(q, c, (p0.x() - p1.x()) / (p1.y() - p0.y()));
}

void Zx4PtVertical::setPt(int index, const QPointF& p) {
    const int n = m_pts.size();
    if (index < 0 || index > n) return;
    if (index == 3) {
        // P3 lands on the perpendicular through P2: with a level first line and P2 = (4, 1), a
        // position of (6, 8) becomes (4, 8).
        putPoint(m_pts, 3, footOnPerpendicular(p, m_pts[2]));
    } else if (isComplete() && index < 2) {
        m_pts[index] = slideParallel(m_pts[index], p);
    } else if (isComplete() && index == 2) {
        // P2 slides along the second line through its own old position, so P3 stays in line with
        // it without being touched.
        m_pts[2] = footOnPerpendicular(p, m_pts[2]);
    } else {
        ZxShape::setPt(index, p);
        return;
    }
    updateDistPts();
}

void Zx4PtVertical::updateDistPts() {
    if (m_pts.size() < 4) return;
    m_distPts.clear();
    // Stores d0 alone. The lengths are taken from the points themselves, and the foot serves only
    // to draw the connection between the lines.
    m_distPts << footOnParallel(m_pts[2], m_pts[0], m_pts[0], m_pts[1]);
}

double Zx4PtVertical::getLength() const {
    return m_pts.size() >= 2 ? distance(m_pts[0], m_pts[1]) : -1;
}

double Zx4PtVertical::getLength2() const {
    return m_pts.size() >= 4 ? distance(m_pts[2], m_pts[3]) : -1;
}

QPointF Zx4PtVertical::getLabelRoot() const {
    return isComplete() ? m_pts[0] : QPointF(0, 0);
}

QStringList Zx4PtVertical::labelLines() const {
    // Replaces the distance label of the base class, as this shape shows lengths and is built with
    // the length bit.
    if (!isComplete() || !shows(LabelBitLength)) return {};
    // The second length on line 0, the first above it.
    return {getLabelText(LabelLength, 2), getLabelText(LabelLength, 1)};
}

QRegion Zx4PtVertical::getUpdateRegion(int w) const {
    QVector<QLineF> segments;
    if (m_pts.size() >= 2) segments << QLineF(m_pts[0], m_pts[1]);
    if (isComplete()) segments << QLineF(m_pts[2], m_pts[3]) << QLineF(getDistPt(0), m_pts[2]);
    return segmentsRegion(segments, w);
}

void Zx4PtVertical::paintShapePrivate(QPainter& painter) const {
    QVector<QLineF> solid, dashed;
    if (m_pts.size() >= 2) solid << QLineF(m_pts[0], m_pts[1]);
    if (isComplete()) {
        solid << QLineF(m_pts[2], m_pts[3]);
        // Both dashed lines start at the foot, linking it to the first line and to P2, so the
        // right angle can be seen even when the two segments don't touch.
        dashed << QLineF(getDistPt(0), m_pts[0]) << QLineF(getDistPt(0), m_pts[2]);
    }
    paintSegments(painter, solid, dashed);
}
