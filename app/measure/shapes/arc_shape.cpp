/*
 * Turns three points into a circular arc and derives its measures, bounding box, update region and
 * painting from them. The collinearity test comes first, since getCenter and getAng do not check
 * for themselves that a circle exists. With a circle, getAng gives an unwrapped range of degrees,
 * and the angle, length, box, region and painted arc all follow from it, so a change there reaches
 * all of them. Without one, the measures are -1 and the points are treated as a plain path.
 */
#include "measure/shapes/arc_shape.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/shapes/circle_shapes.h"

namespace {

constexpr double kTwoPi = 6.2831852;
constexpr double kCoincident = 1e-12;
// Twice the triangle's area relative to its longest side squared (the
// arc's bulge over its chord) below which three points make a line.
constexpr double kCollinearBulge = 1e-4;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double squaredDistance(const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    return d.x() * d.x() + d.y() * d.y();
}

}  // namespace

// Both sides are squared lengths, so the result does not depend on scale. For (0, 0), (50, 1),
// (100, 0) twice the area is 100 against a limit of 1: an arc. With a height of 0.005 it is 0.5: a
// line. Coinciding points give 0 and count as a line.
bool arcPointsCollinear(const QPointF& p0, const QPointF& p1, const QPointF& p2) {
    const double twiceArea =
        (p0.y() - p1.y()) * (p0.x() - p2.x()) - (p0.x() - p1.x()) * (p0.y() - p2.y());
    const double longest2 =
        std::max({squaredDistance(p0, p1), squaredDistance(p1, p2), squaredDistance(p2, p0)});
    // Non-finite input counts as a line too.
    return !(std::abs(twiceArea) > kCollinearBulge * longest2);
}

ZxArc::ZxArc() : ZxShape(Arc) {
    m_shapeLabel = LabelBitLength | LabelBitAngle | LabelBitDiameter;
    m_showLabel = LabelBitDiameter;
}

bool ZxArc::hasCircle() const {
    return m_pts.size() >= 3 && !arcPointsCollinear(m_pts[0], m_pts[1], m_pts[2]);
}

QPointF ZxArc::getCenter(const QPointF& p0, const QPointF& p1, const QPointF& p2) const {
    return circumcentreOf(p0, p1, p2);
}

QPointF ZxArc::getCenter() const {
    return getCenter(getPt(0), getPt(1), getPt(2));
}

double ZxArc::calcAngle(const QPointF& p, const QPointF& c) const {
    // Straight above or below, the division gives infinity and t is 90.
    const double t = std::atan(std::abs(p.y() - c.y()) / std::abs(p.x() - c.x())) / kTwoPi * 360;
    // t is only the acute angle to the horizontal; the comparisons place it in its quadrant, with
    // y growing downwards. For c at (0, 0) and p at (10, 10), t is 45 and the result 315.
    if (c.x() > p.x() && c.y() >= p.y()) return 180 - t;
    if (c.x() >= p.x() && p.y() > c.y()) return 180 + t;
    if (p.x() > c.x() && p.y() > c.y()) return 360 - t;
    return t;
}

void ZxArc::getAng(const QPointF& p0, const QPointF& p1, const QPointF& p2, double& start,
                   double& end) const {
    const QPointF c = getCenter(p0, p1, p2);
    // u, v and w are the directions of P0, P1 and P2. If v already lies between the other two,
    // nothing changes; otherwise the smaller end gains a full turn. For u 10, v 350, w 100, u
    // becomes 370 and the range 100 to 370 contains 350.
    double u = calcAngle(p0, c);
    const double v = calcAngle(p1, c);
    double w = calcAngle(p2, c);
    // Unwrap one end so that the range from the smaller to the larger end
    // passes through P1.
    if (v <= u && u <= w)
        u += 360;
    else if (v <= w && w <= u)
        w += 360;
    else if (w <= u && u <= v)
        w += 360;
    else if (u <= w && w <= v)
        u += 360;
    // The smaller end becomes the start, which may be P2: the range says what is swept, not in
    // which direction the points were set.
    start = std::min(u, w);
    end = std::max(u, w);
}

void ZxArc::getAng(double& start, double& end) const {
    getAng(getPt(0), getPt(1), getPt(2), start, end);
}

double ZxArc::getRadius() const {
    return hasCircle() ? distance(m_pts[0], getCenter()) : -1;
}

double ZxArc::getAngle() const {
    if (!hasCircle()) return -1;
    double start, end;
    getAng(start, end);
    return std::abs(end - start);
}

double ZxArc::getDiameter() const {
    return hasCircle() ? 2 * distance(m_pts[0], getCenter()) : -1;
}

double ZxArc::getLength() const {
    if (!hasCircle()) return -1;
    return getDiameter() * kShapePi * getAngle() / 360;
}

QRectF ZxArc::getBorderRect(const QPointF& p0, const QPointF& p1, const QPointF& p2) const {
    if (arcPointsCollinear(p0, p1, p2)) return getInsets({p0, p1, p2});
    double start, end;
    getAng(p0, p1, p2, start, end);
    const QPointF c = getCenter(p0, p1, p2);
    const double r = distance(c, p0);
    double left = std::min(p0.x(), p2.x()), right = std::max(p0.x(), p2.x());
    double top = std::min(p0.y(), p2.y()), bottom = std::max(p0.y(), p2.y());
    auto passes = [&](double direction) { return start < direction && direction < end; };
    // The box of the two ends grows to the circle's edge wherever the arc crosses an axis
    // direction. As the range can run past 360, 90 is tested again as 450, and so on; 0 needs only
    // 360, because start is never negative and end stays below 720. An arc from 45 to 135 passes
    // 90, so its top becomes c.y - r.
    if (passes(90) || passes(450)) top = std::min(top, c.y() - r);
    if (passes(360)) right = std::max(right, c.x() + r);
    if (passes(180) || passes(540)) left = std::min(left, c.x() - r);
    if (passes(270) || passes(630)) bottom = std::max(bottom, c.y() + r);
    return QRectF(left, top, right - left, bottom - top);
}

QRectF ZxArc::getDrawRect() const {
    if (m_pts.size() == 3) return getBorderRect(m_pts[0], m_pts[1], m_pts[2]);
    if (m_pts.size() == 2) return ZxShape::getDrawRect();
    return QRectF(0, 0, 0, 0);
}

QRectF ZxArc::getPaintRect() const {
    if (m_pts.size() == 3) {
        if (!hasCircle()) return getInsets(m_pts);
        const QPointF c = getCenter();
        const double s = distance(m_pts[1], c);
        // The whole circle's square, as QPainter::drawArc expects, and not the box of the visible
        // arc that getDrawRect returns.
        return QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s);
    }
    if (m_pts.size() == 2) return ZxShape::getDrawRect();
    return QRectF(0, 0, 0, 0);
}

bool ZxArc::isMoved(const QPointF& p) {
    return m_pts.size() >= 3 && ZxShape::isMoved(p);
}

QRegion ZxArc::getUpdateRegion(int w) const {
    if (m_pts.size() == 2) return lineRegion(m_pts[0], m_pts[1], w);
    if (!isComplete()) return QRegion();
    const QPointF d12 = m_pts[1] - m_pts[2];
    if (std::abs(d12.x()) <= kCoincident && std::abs(d12.y()) <= kCoincident)
        return lineRegion(m_pts[0], m_pts[1], w);
    if (!hasCircle()) return pathRegion(m_pts, false, w);
    double start, end;
    getAng(start, end);
    const double r = getRadius();
    const QPointF c = getCenter();
    // Half the arc length of one degree, plus the margin.
    const double h = r / 180 * kShapePi * 0.5 + w;
    std::vector<QRegion> squares;
    // Running to end + 1 keeps the tail covered when the sweep is not a whole number of degrees:
    // from 0 to 10.5 the last square sits at 11.
    for (double theta = start; theta < end + 1; theta += 1) {
        const double phi = theta / 180 * kShapePi;
        const QPointF q(c.x() + r * std::cos(phi), c.y() - r * std::sin(phi));
        squares.emplace_back(QRectF(q.x() - h, q.y() - h, 2 * h, 2 * h).toAlignedRect());
    }
    return uniteRegions(std::move(squares));
}

QPointF ZxArc::getLabelRoot() const {
    return isComplete() ? m_pts[0] : QPointF(0, 0);
}

// Empty without a circle; painting and getLabelUpdateRect both use this list, so they agree on the
// lines and their order.
QStringList ZxArc::labelLines() const {
    if (!isComplete() || !hasCircle()) return {};
    QStringList lines;
    if (shows(LabelBitLength)) lines << getLabelText(LabelLength, 0);
    if (shows(LabelBitAngle)) lines << getLabelText(LabelAngle, 0);
    if (shows(LabelBitDiameter)) lines << getLabelText(LabelDiameter, 0);
    return lines;
}

QRectF ZxArc::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

void ZxArc::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() == 2) {
        painter.drawLine(m_pts[0] + m_offset, m_pts[1] + m_offset);
        return;
    }
    if (!isComplete()) return;
    if (hasCircle()) {
        double start, end;
        getAng(start, end);
        // Qt takes a start and a span in sixteenths of a degree, not two ends: the range 100 to
        // 370 becomes 1600 and 4320, counter-clockwise.
        painter.drawArc(getPaintRect().translated(m_offset), static_cast<int>(start * 16),
                        static_cast<int>((end - start) * 16));
    } else {
        // The chord through all three points.
        painter.drawPolyline(QPolygonF({m_pts[0], m_pts[1], m_pts[2]}).translated(m_offset));
    }
    drawLabelLines(painter, labelLines(), true);
}
