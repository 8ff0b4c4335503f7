/*
 * Measures, hit-tests and paints shapes made of two circles. Both circles come from m_pts: their
 * squares give the hit bands and the drawn ellipses, and the measures feed the label lines. The
 * methods check the number of points, so a half-drawn shape yields all-zero squares, empty regions
 * or -1 for what it cannot define yet. The class with three rim points also keeps its centres in
 * m_distPts; setPt refreshes them and the handles, centre line and measures read them, so points
 * changed by another route need updateDistPts afterwards.
 */
#include "measure/shapes/two_circle_shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "measure/shapes/circle_shapes.h"

namespace {

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Exact comparison is enough, because a circle that is not defined is returned as a square of
// literal zeros.
bool isAllZero(const QRectF& r) {
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

}  // namespace

// ZxTwoCircleShape

ZxTwoCircleShape::ZxTwoCircleShape(eShapeType type) : ZxShape(type) {}

int ZxTwoCircleShape::completeCount() const {
    switch (m_type) {
        case Annulus:
            return 3;
        case TwoCircles:
            return 4;
        default:
            return 6;
    }
}

// Returns before the base test while points are missing, so no hit region is built during drawing.
bool ZxTwoCircleShape::isMoved(const QPointF& p) {
    return m_pts.size() >= completeCount() && ZxShape::isMoved(p);
}

QRectF ZxTwoCircleShape::circleSquare(const QPointF& centre, double radius) {
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

QRegion ZxTwoCircleShape::squareBand(const QRectF& square, int w) {
    // An all-zero square is no circle: its band would ring the origin.
    return isAllZero(square) ? QRegion() : ellipseBand(square, w);
}

QStringList ZxTwoCircleShape::labelLines() const {
    if (!isComplete()) return {};
    QStringList lines;
    if (m_type != Annulus && shows(LabelBitDistance)) lines << getLabelText(LabelDistance, 0);
    if (shows(LabelBitDiameter))
        lines << getLabelText(LabelDiameter, 2) << getLabelText(LabelDiameter, 1);
    return lines;
}

// Uses the same lines as painting does, so the box that is dragged and outlined fits the text
// shown.
QRectF ZxTwoCircleShape::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

void ZxTwoCircleShape::drawCircle(QPainter& painter, const QRectF& square) const {
    if (square.width() == 0 && square.height() == 0) return;
    painter.drawEllipse(square.translated(m_offset));
}

// ZxCentreRimCircles

QRectF ZxCentreRimCircles::squareOfPoints(int centre, int rim) const {
    // Checking the rim index alone is enough, since in each call the centre has the lower index.
    return m_pts.size() > rim ? circleSquare(m_pts[centre], distance(m_pts[rim], m_pts[centre]))
                              : QRectF(0, 0, 0, 0);
}

QRectF ZxCentreRimCircles::getRect1() const {
    return squareOfPoints(0, 1);
}

// The annulus shares P0 as the centre of both circles, so its second rim point is P2.
QRectF ZxCentreRimCircles::getRect2() const {
    return m_type == Annulus ? squareOfPoints(0, 2) : squareOfPoints(2, 3);
}

// ZxAnnulus

ZxAnnulus::ZxAnnulus() : ZxCentreRimCircles(Annulus) {
    // Both diameters are offered and shown from the start.
    m_shapeLabel = LabelBitDiameter;
    m_showLabel = LabelBitDiameter;
}

QRectF ZxAnnulus::getDrawRect() const {
    // Either rim point may be the outer one, hence the maximum. With the centre at (50, 50) and
    // rim points 10 and 30 away, the result is (20, 20, 60, 60).
    if (m_pts.size() == 3)
        return circleSquare(m_pts[0],
                            std::max(distance(m_pts[1], m_pts[0]), distance(m_pts[2], m_pts[0])));
    if (m_pts.size() == 2) return getRect1();
    return QRectF(0, 0, 0, 0);
}

QPointF ZxAnnulus::getLabelRoot() const {
    return isComplete() ? m_pts[0] : QPointF(0, 0);
}

// Grows with the points, so the outline can be updated while drawing. A rim point on top of the
// centre still gives a small disc, not an empty region.
QRegion ZxAnnulus::getUpdateRegion(int w) const {
    QRegion region;
    if (m_pts.size() >= 2) region = ellipseBand(getRect1(), w);
    if (m_pts.size() >= 3) region = region.united(ellipseBand(getRect2(), w));
    return region;
}

double ZxAnnulus::getDiameter() const {
    return m_pts.size() >= 2 ? 2 * distance(m_pts[1], m_pts[0]) : -1;
}

double ZxAnnulus::getDiameter2() const {
    return m_pts.size() >= 3 ? 2 * distance(m_pts[2], m_pts[0]) : -1;
}

// The absolute value makes the order of the circles irrelevant: diameters of 20 and 60 give |10 -
// 30| = 20.
double ZxAnnulus::getDistance() const {
    if (m_pts.size() < 3) return -1;
    return std::abs(getDiameter() / 2 - getDiameter2() / 2);
}

double ZxAnnulus::getArea() const {
    if (m_pts.size() < 3) return -1;
    const double r1 = getDiameter() / 2, r2 = getDiameter2() / 2;
    // Radii of 10 and 30 give pi * 800, about 2513.27, whichever was drawn first.
    return std::abs(kShapePi * r1 * r1 - kShapePi * r2 * r2);
}

// The first circle appears as soon as it has a rim point; the second and the labels wait for the
// third point.
void ZxAnnulus::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() >= 2) painter.drawEllipse(getRect1().translated(m_offset));
    if (m_pts.size() != 3) return;
    painter.drawEllipse(getRect2().translated(m_offset));
    drawLabelLines(painter, labelLines(), true);
}

// ZxTwoCircles

ZxTwoCircles::ZxTwoCircles() : ZxCentreRimCircles(TwoCircles) {
    // Bit 0x400 is offered along and read nowhere.
    m_shapeLabel = 0x400 | LabelBitDiameter | LabelBitDistance;
    // The diameters are offered but start hidden; only the distance shows at first.
    m_showLabel = LabelBitDistance;
}

// The circles may lie in any arrangement, so each side is compared separately. Centres (10, 10)
// and (40, 10) with radii 5 and 10 give (5, 0, 45, 20).
QRectF ZxTwoCircles::getDrawRect() const {
    if (!isComplete()) return QRectF(0, 0, 0, 0);
    const QRectF a = getRect1(), b = getRect2();
    const double left = std::min(a.left(), b.left()), top = std::min(a.top(), b.top());
    const double right = std::max(a.right(), b.right());
    const double bottom = std::max(a.bottom(), b.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

QPointF ZxTwoCircles::getLabelRoot() const {
    return isComplete() ? (m_pts[0] + m_pts[2]) / 2 : QPointF(0, 0);
}

// Follows the drawing order: P1 completes the first circle, P2 brings the centre line and P3 the
// second circle.
QRegion ZxTwoCircles::getUpdateRegion(int w) const {
    QRegion region;
    if (m_pts.size() >= 2) region = ellipseBand(getRect1(), w);
    if (m_pts.size() >= 3) region = region.united(lineRegion(m_pts[0], m_pts[2], w));
    if (m_pts.size() >= 4) region = region.united(ellipseBand(getRect2(), w));
    return region;
}

// Unlike the annulus, the first diameter waits for all four points, although two would define it.
double ZxTwoCircles::getDiameter() const {
    return isComplete() ? 2 * distance(m_pts[1], m_pts[0]) : -1;
}

double ZxTwoCircles::getDiameter2() const {
    return isComplete() ? 2 * distance(m_pts[3], m_pts[2]) : -1;
}

double ZxTwoCircles::getDistance() const {
    return isComplete() ? distance(m_pts[2], m_pts[0]) : -1;
}

void ZxTwoCircles::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() >= 2) painter.drawEllipse(getRect1().translated(m_offset));
    // The centre line is drawn from the third point on, before the second circle has a radius.
    if (m_pts.size() >= 3)
        drawDashedLines(painter, {QLineF(m_pts[0], m_pts[2]).translated(m_offset)});
    if (!isComplete()) return;
    painter.drawEllipse(getRect2().translated(m_offset));
    drawLabelLines(painter, labelLines(), true);
}

// Zx3PtTwoCircles

Zx3PtTwoCircles::Zx3PtTwoCircles() : ZxTwoCircleShape(TwoCircles3Pt) {
    m_shapeLabel = LabelBitDiameter | LabelBitDistance;
    m_showLabel = LabelBitDistance;
}

bool Zx3PtTwoCircles::isCollinear(const QPointF& a, const QPointF& b, const QPointF& c) const {
    return isCollinearTriple(a, b, c);
}

QPointF Zx3PtTwoCircles::calcCenter(const QPointF& a, const QPointF& b, const QPointF& c) const {
    return circleCentreThrough(a, b, c);
}

QRectF Zx3PtTwoCircles::calcRect(const QPointF& centre, const QPointF& p) const {
    const double r = distance(p, centre);
    // The comparison is also false for NaN, so a centre that is not a number gives the all-zero
    // square, which squareBand and drawCircle skip.
    return r > 0 ? circleSquare(centre, r) : QRectF(0, 0, 0, 0);
}

// Computed from the points each time and not read from m_distPts, so it is right even before the
// cache is refreshed.
QPointF Zx3PtTwoCircles::getCenter1() const {
    return m_pts.size() >= 3 ? calcCenter(m_pts[0], m_pts[1], m_pts[2]) : QPointF(0, 0);
}

QPointF Zx3PtTwoCircles::getCenter2() const {
    return m_pts.size() == 6 ? calcCenter(m_pts[3], m_pts[4], m_pts[5]) : QPointF(0, 0);
}

QRectF Zx3PtTwoCircles::getRect1() const {
    return m_pts.size() >= 3 ? calcRect(getCenter1(), m_pts[0]) : QRectF(0, 0, 0, 0);
}

QRectF Zx3PtTwoCircles::getRect2() const {
    return m_pts.size() == 6 ? calcRect(getCenter2(), m_pts[3]) : QRectF(0, 0, 0, 0);
}

// The room left around the three points limits the move, not the circle itself, so the circle may
// still reach past the image.
QPointF Zx3PtTwoCircles::adjustDiff(const QPointF& d, const QPointF& a, const QPointF& b,
                                    const QPointF& c) const {
    return adjustDiff(d, getInsets({a, b, c}));
}

// Needs all six points, which setPt checks. One shift is applied to the three rim points, so the
// radius stays the same; where the image edge limits the shift, the centre stops short of p.
void Zx3PtTwoCircles::moveCircle(int circle, const QPointF& p) {
    const int first = 3 * circle;
    const QPointF d =
        adjustDiff(p - getDistPt(circle), m_pts[first], m_pts[first + 1], m_pts[first + 2]);
    for (int i = first; i < first + 3; ++i) m_pts[i] += d;
    updateDistPts();
}

void Zx3PtTwoCircles::setPt(int index, const QPointF& p) {
    const int n = m_pts.size();
    // Indexes 6 and 7 are the centre handles and not stored points, so they are handled before the
    // range check, which would reject 7.
    if ((index == 6 || index == 7) && n == 6) {
        moveCircle(index - 6, p);
        return;
    }
    // An index equal to n passes on to the base rule; one beyond it would leave a gap and is
    // ignored.
    if (index < 0 || index > n) return;
    // The third point of a circle finds its centre; before the sixth point
    // the first two of each circle leave the centres as they are.
    const bool refreshesCentres = index == 2 || index == 5 || n == 6;
    ZxShape::setPt(index, p);
    // Has to follow the base call, since the centres are computed from the stored points.
    if (refreshesCentres) updateDistPts();
}

// The length of the list tells which centres are known: one entry from three to five points, two
// with all six. Below three points the list is left as it was.
void Zx3PtTwoCircles::updateDistPts() {
    if (m_pts.size() < 3) return;
    m_distPts.clear();
    m_distPts.append(calcCenter(m_pts[0], m_pts[1], m_pts[2]));
    if (m_pts.size() == 6) m_distPts.append(calcCenter(m_pts[3], m_pts[4], m_pts[5]));
}

QRectF Zx3PtTwoCircles::getDrawRect() const {
    if (!isComplete() || m_distPts.size() < 2) return QRectF(0, 0, 0, 0);
    const QPointF c1 = m_distPts[0], c2 = m_distPts[1];
    // Runs from the first centre to the second without being normalized: C1 at (40, 10) and C2 at
    // (10, 30) give (40, 10, -30, 20).
    return QRectF(c1.x(), c1.y(), c2.x() - c1.x(), c2.y() - c1.y());
}

// The centre handles are appended after the point handles, so with six points they get the indexes
// 6 and 7 that setPt expects.
QList<QRectF> Zx3PtTwoCircles::getResizeRects() {
    ZxShape::getResizeRects();
    for (int i = 0; i < std::min(2, int(m_distPts.size())); ++i)
        m_resizeRects.append(handleRect(m_distPts[i]));
    return m_resizeRects;
}

QPointF Zx3PtTwoCircles::getLabelRoot() const {
    return (getCenter1() + getCenter2()) / 2;
}

// Needs no point counts for the circles, because an undefined or degenerate one has an all-zero
// square and adds nothing.
QRegion Zx3PtTwoCircles::getUpdateRegion(int w) const {
    QRegion region = squareBand(getRect1(), w).united(squareBand(getRect2(), w));
    if (isComplete() && m_distPts.size() == 2)
        region = region.united(lineRegion(m_distPts[0], m_distPts[1], w));
    return region;
}

// Measured from the cached centre to the first rim point, so m_distPts must match the points when
// this is called.
double Zx3PtTwoCircles::getDiameter() const {
    return isComplete() ? 2 * distance(getDistPt(0), m_pts[0]) : -1;
}

double Zx3PtTwoCircles::getDiameter2() const {
    return isComplete() ? 2 * distance(getDistPt(1), m_pts[3]) : -1;
}

double Zx3PtTwoCircles::getDistance() const {
    return isComplete() ? distance(getDistPt(1), getDistPt(0)) : -1;
}

void Zx3PtTwoCircles::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() < 3) return;
    drawCircle(painter, getRect1());
    if (!isComplete()) return;
    // drawDashedLines restores the solid pen, so the second circle drawn after it is not dashed.
    if (m_distPts.size() == 2)
        drawDashedLines(painter, {QLineF(m_distPts[0], m_distPts[1]).translated(m_offset)});
    drawCircle(painter, getRect2());
    drawLabelLines(painter, labelLines(), true);
}
