/*
 * Computes, paints and labels two angle shapes whose points live in m_pts: one around a vertex,
 * one between two separate lines. Both getAngle methods end in angleBetween, and labelLines turns
 * its -1 into no label. Where an arc starts and which way it runs is worked out apart from the
 * angle's size, by the calcAngle methods, which turn the screen's downward y into
 * counter-clockwise degrees. Points, angles and regions stay in image coordinates; m_offset is
 * added only while drawing.
 */
#include "measure/shapes/angle_shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.2831852;
constexpr double kArcRadius = 20;
constexpr double kBarbBack = 8;
constexpr double kBarbSide = 5.28;
constexpr double kExtension = 80;
constexpr double kParallel = 1e-6;
// Arms shorter than this (image pixels) have no direction.
constexpr double kZeroArm = 1e-9;

double length(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

// The angle in degrees whose cosine is dot / (la * lb), the cosine kept
// within [-1, 1] against rounding; -1 for an arm without length.
double angleBetween(double dot, double la, double lb) {
    if (!(la > kZeroArm && lb > kZeroArm)) return -1;
    const double cosine = dot / (la * lb);
    // An infinite or NaN quotient has to leave here: clamping would let plus infinity pass as
    // cosine 1 and NaN go through unchanged.
    if (!std::isfinite(cosine)) return -1;
    return std::acos(std::clamp(cosine, -1.0, 1.0)) / kShapePi * 180;
}

QRectF arcSquare(const QPointF& centre) {
    return QRectF(centre.x() - kArcRadius, centre.y() - kArcRadius, 2 * kArcRadius, 2 * kArcRadius);
}

// Draws the arc with a dashed copy of the painter's pen, in a saved state.
void drawDashedArc(QPainter& painter, const QRectF& square, double start, double span) {
    painter.save();
    QPen pen = painter.pen();
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree from 3 o'clock, positive counter-clockwise,
    // so 30.5 degrees becomes 488; the cast drops anything finer.
    painter.drawArc(square, static_cast<int>(start * 16), static_cast<int>(span * 16));
    painter.restore();
}

}  // namespace

// ZxAngleShape

ZxAngleShape::ZxAngleShape(eShapeType type) : ZxShape(type) {
    m_shapeLabel = LabelBitAngle;
    m_showLabel = LabelBitAngle;
}

bool ZxAngleShape::isMoved(const QPointF& p) {
    return m_pts.size() >= completeCount() && ZxShape::isMoved(p);
}

// Decides for both painting and getLabelUpdateRect whether there is a label, so the area to
// refresh follows the text drawn.
QStringList ZxAngleShape::labelLines() const {
    if (!isComplete() || !shows(LabelBitAngle) || getAngle() < 0) return {};
    return {getLabelText(LabelAngle, 0)};
}

QRectF ZxAngleShape::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

// ZxAngle

double ZxAngle::distance(const QPointF& a, const QPointF& b) const {
    return length(a - b);
}

// Gets the arms' dot product from the three side lengths by the law of cosines. With the vertex at
// (0, 0) and ends at (10, 0) and (0, 10) the squares are 100, 100 and 200, so the dot product is 0
// and the angle 90.
double ZxAngle::getAngle() const {
    if (m_pts.size() < 3) return -1;
    const double a = distance(m_pts[0], m_pts[1]);
    const double b = distance(m_pts[2], m_pts[1]);
    const double c = distance(m_pts[0], m_pts[2]);
    return angleBetween((a * a + b * b - c * c) / 2, a, b);
}

double ZxAngle::calcAngle(const QPointF& p, const QPointF& v) const {
    if (p.x() == v.x()) return p.y() > v.y() ? 270 : 90;
    // The minus turns y upwards. atan covers only -90 to 90, so the left half gets 180 added and
    // the lower right quarter 360: p at (10, 10) from (0, 0) gives -45, then 315.
    const double t = std::atan(-(p.y() - v.y()) / (p.x() - v.x())) * 180 / kShapePi;
    if (p.x() < v.x()) return t + 180;
    return p.y() > v.y() ? t + 360 : t;
}

QPointF ZxAngle::getLabelRoot() const {
    return isComplete() ? m_pts[1] : QPointF(0, 0);
}

QRegion ZxAngle::getUpdateRegion(int w) const {
    QRegion region;
    if (m_pts.size() >= 2) region = lineRegion(m_pts[0], m_pts[1], w);
    if (isComplete()) region = region.united(lineRegion(m_pts[2], m_pts[1], w));
    return region;
}

void ZxAngle::drawAuxLine(QPainter& painter) const {
    const double angle = getAngle();
    if (angle < 0) return;
    const double a1 = calcAngle(m_pts[0], m_pts[1]);
    const double a2 = calcAngle(m_pts[2], m_pts[1]);
    // Clockwise from the smaller direction when the arms straddle 0.
    const double span = std::abs(a1 - a2) > 180 ? -angle : angle;
    // Example: directions 350 and 20 differ by 330 although the arms are 30 apart; starting at 20
    // with span -30 runs back through 0 to 350.
    drawDashedArc(painter, arcSquare(m_pts[1]).translated(m_offset), std::min(a1, a2), span);
}

void ZxAngle::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() >= 2) painter.drawLine(m_pts[0] + m_offset, m_pts[1] + m_offset);
    if (!isComplete()) return;
    painter.drawLine(m_pts[2] + m_offset, m_pts[1] + m_offset);
    drawAuxLine(painter);
    const QStringList lines = labelLines();
    if (!lines.isEmpty()) drawLabelLines(painter, lines, true);
}

// Zx4PtAngle

double Zx4PtAngle::getAngle() const {
    if (m_pts.size() < 4) return -1;
    const QPointF l1 = m_pts[1] - m_pts[0], l2 = m_pts[3] - m_pts[2];
    return angleBetween(l1.x() * l2.x() + l1.y() * l2.y(), length(l1), length(l2));
}

void Zx4PtAngle::getPara(double* A, double* B, double* C, QPointF p1, QPointF p2) const {
    *A = p2.y() - p1.y();
    *B = p1.x() - p2.x();
    *C = p1.y() * p2.x() - p1.x() * p2.y();
}

// Solves the two equations from getPara by Cramer's rule. The lines (0, 0)-(10, 0) and (5, -5)-(5,
// 5) give (0, -10, 0) and (10, 0, -50), so det is 100 and the node (5, 0).
QPointF Zx4PtAngle::getNode(bool* found) const {
    if (found) *found = false;
    if (m_pts.size() < 4) return QPointF(0, 0);
    double a1, b1, c1, a2, b2, c2;
    getPara(&a1, &b1, &c1, m_pts[0], m_pts[1]);
    getPara(&a2, &b2, &c2, m_pts[2], m_pts[3]);
    const double det = a1 * b2 - b1 * a2;
    // A line of zero length has A and B both 0, so it ends here like a parallel pair; the negated
    // test also rejects a NaN determinant.
    if (!(std::abs(det) >= kParallel)) return QPointF(0, 0);
    if (found) *found = true;
    return QPointF((b1 * c2 - b2 * c1) / det, (c1 * a2 - c2 * a1) / det);
}

void Zx4PtAngle::calArrowPt(const QPointF& s, const QPointF& e, QPointF& a, QPointF& b) const {
    // Needed for coinciding points, whose zero length would make the direction below NaN. For a
    // proper upright line both branches give the same barbs.
    if (s.x() == e.x()) {
        const bool upwards = s.y() > e.y();
        a = e + (upwards ? QPointF(-kBarbSide, kBarbBack) : QPointF(kBarbSide, -kBarbBack));
        b = e + (upwards ? QPointF(kBarbSide, kBarbBack) : QPointF(-kBarbSide, -kBarbBack));
        return;
    }
    const QPointF d = (e - s) / length(e - s);
    const QPointF n(-d.y(), d.x());
    a = e - kBarbBack * d - kBarbSide * n;
    b = e - kBarbBack * d + kBarbSide * n;
}

// One coordinate is enough because n is expected to lie on the extended line already, as getNode's
// result does.
bool Zx4PtAngle::nodeOnLine(const QPointF& n, const QPointF& a, const QPointF& b) const {
    if (a.x() != b.x()) return std::min(a.x(), b.x()) <= n.x() && n.x() <= std::max(a.x(), b.x());
    return std::min(a.y(), b.y()) <= n.y() && n.y() <= std::max(a.y(), b.y());
}

double Zx4PtAngle::calcAngle(const QPointF& p, const QPointF& n) const {
    if (p.x() == n.x()) return p.y() > n.y() ? 270 : 90;
    // With y down this angle runs clockwise; c moves it to the correct half and the last line
    // reverses it. For p at (10, -10) from (0, 0), a is -45 degrees, c makes it 315, and 360 - 315
    // gives 45.
    const double a = std::atan((n.y() - p.y()) / (n.x() - p.x()));
    double c = kShapePi;
    if (p.x() > n.x()) c = a < 0 ? kTwoPi : 0;
    return (a + c) / (-kShapePi) * 180 + 360;
}

void Zx4PtAngle::drawAuxLine(const QPointF& n, const QPointF& a, const QPointF& b,
                             QPainter& painter, bool extendA, bool extendB) const {
    painter.save();
    const double e = calcAngle(a, n);
    double sweep = calcAngle(b, n) - e;
    // Brings the difference back to the shorter way round: from 360 to 45 is -315, which becomes
    // 45.
    if (sweep > 180) sweep -= 360;
    if (sweep < -180) sweep += 360;
    painter.drawArc(arcSquare(n).translated(m_offset), static_cast<int>(e * 16),
                    static_cast<int>(sweep * 16));
    if (extendA || extendB) {
        const QPointF p = extendA ? a : b;
        QPointF end;
        if (p.x() != n.x()) {
            // phi lies within a quarter turn of +x, so step points right and is subtracted for a
            // point left of the node.
            const double phi = std::atan((p.y() - n.y()) / (p.x() - n.x()));
            const QPointF step = kExtension * QPointF(std::cos(phi), std::sin(phi));
            end = p.x() > n.x() ? n + step : n - step;
        } else {
            end = QPointF(n.x(), p.y() > n.y() ? n.y() + kExtension : n.y() - kExtension);
        }
        painter.drawLine(n + m_offset, end + m_offset);
    }
    painter.restore();
}

QPointF Zx4PtAngle::getLabelRoot() const {
    return isComplete() ? m_pts[0] : QPointF(0, 0);
}

QRegion Zx4PtAngle::getUpdateRegion(int w) const {
    QRegion region;
    if (m_pts.size() >= 2) region = lineRegion(m_pts[0], m_pts[1], w);
    if (!isComplete()) return region;
    region = region.united(lineRegion(m_pts[2], m_pts[3], w));
    bool found = false;
    const QPointF node = getNode(&found);
    if (!found) return region;
    // Nearly parallel lines meet far away; the bands reach as far as the
    // image.
    return region.united(lineRegion(m_pts[0], node, w)).united(lineRegion(m_pts[2], node, w));
}

void Zx4PtAngle::paintShapePrivate(QPainter& painter) const {
    QPointF a, b;
    if (m_pts.size() >= 2) {
        calArrowPt(m_pts[0], m_pts[1], a, b);
        const QPointF tip = m_pts[1] + m_offset;
        painter.drawLine(m_pts[0] + m_offset, tip);
        painter.drawLine(tip, a + m_offset);
        painter.drawLine(tip, b + m_offset);
    }
    if (!isComplete()) return;
    calArrowPt(m_pts[2], m_pts[3], a, b);
    const QPointF tip = m_pts[3] + m_offset;
    painter.drawLine(m_pts[2] + m_offset, tip);
    painter.drawLine(tip, a + m_offset);
    painter.drawLine(tip, b + m_offset);

    bool found = false;
    const QPointF node = getNode(&found);
    if (found) {
        QPen dashed = getPen();
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        const QPointF &p0 = m_pts[0], &p1 = m_pts[1], &p2 = m_pts[2], &p3 = m_pts[3];
        const bool on1 = nodeOnLine(node, p0, p1), on2 = nodeOnLine(node, p2, p3);
        // The node lies beyond the second point of a line.
        auto beyondTip = [&](const QPointF& s, const QPointF& e) {
            if (s.x() == e.x()) return std::abs(s.y() - node.y()) > std::abs(e.y() - node.y());
            return std::abs(s.x() - node.x()) > std::abs(e.x() - node.x());
        };
        const bool far1 = !on1 && beyondTip(p0, p1), far2 = !on2 && beyondTip(p2, p3);
        if (!on1) painter.drawLine(node + m_offset, (far1 ? p1 : p0) + m_offset);
        if (!on2) painter.drawLine(node + m_offset, (far2 ? p3 : p2) + m_offset);
        // Seen from a node beyond the tip, the tip lies against the line's direction. With one
        // such line the arc would span the supplement, so it aims at a point ahead along that line
        // and gets an extension to end on; with both reversed the angle is unchanged.
        if (far1 && !far2)
            drawAuxLine(node, node + (p1 - p0), p3, painter, true, false);
        else if (far2 && !far1)
            drawAuxLine(node, p1, node + (p3 - p2), painter, false, true);
        else
            drawAuxLine(node, p1, p3, painter, false, false);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QStringList lines = labelLines();
    if (!lines.isEmpty()) drawLabelLines(painter, lines, false);
}
