/*
 * Turns two or three clicked points into a circle and measures, hit-tests and paints it. The
 * subclasses supply only what depends on the way of drawing, chiefly the diameter, the enclosing
 * square and the label anchor, and the shared base builds perimeter, area, label lines and
 * painting on these. A diameter of -1 stands for an unfinished circle and is passed on by the
 * measures. The handles kept in m_resizeRects also serve the centre hit test, so their order must
 * match centreHandleIndex().
 */
#include "measure/shapes/circle_shapes.h"

#include <QPainter>
#include <cmath>

namespace {

// An absolute bound on a cross product, thus on twice the triangle's area and not on an angle.
constexpr double kCollinear = 1e-6;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

}  // namespace

ZxCircleShape::ZxCircleShape(eShapeType type) : ZxShape(type) {
    m_shapeLabel = LabelBitPerimeter | LabelBitArea | LabelBitDiameter;
    m_showLabel = LabelBitDiameter;
}

int ZxCircleShape::completeCount() const {
    return m_type == Circle3Pt ? 3 : 2;
}

int ZxCircleShape::centreHandleIndex() const {
    // The plain circle's first point is its centre.
    return m_type == Circle ? 0 : completeCount();
}

bool ZxCircleShape::centreHandleContains(const QPointF& p) const {
    const int index = centreHandleIndex();
    // The list can be shorter than the index, as when the circle was incomplete at the last
    // rebuild, so the bound is tested before the access.
    return index < m_resizeRects.size() && m_resizeRects[index].contains(p);
}

bool ZxCircleShape::isMoved(const QPointF& p) {
    if (m_pts.size() < completeCount() || !isPickable()) return false;
    // The centre lies away from the circle line, so the band test alone would normally miss it.
    if (centreHandleContains(p)) return true;
    return ZxShape::isMoved(p);
}

bool ZxCircleShape::isResized(const QPointF& p) const {
    if (!isPickable()) return false;
    const int handle = getResizeHandleIndex(p);
    // A hit on the centre is left to isMoved, which drags the whole circle. For the plain circle
    // that is handle 0, so only the rim point's handle resizes it.
    return handle >= 0 && handle != centreHandleIndex();
}

QRectF ZxCircleShape::circleSquare(const QPointF& centre, double diameter) {
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

QStringList ZxCircleShape::labelLines() const {
    if (!isComplete()) return {};
    QStringList lines;
    if (shows(LabelBitArea)) lines << getLabelText(LabelArea, 0);
    if (shows(LabelBitPerimeter)) lines << getLabelText(LabelPerimeter, 0);
    if (shows(LabelBitDiameter)) lines << getLabelText(LabelDiameter, 0);
    return lines;
}

QRectF ZxCircleShape::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxCircleShape::getUpdateRegion(int w) const {
    return ellipseBand(getDrawRect(), w);
}

double ZxCircleShape::getPerimeter() const {
    const double d = getDiameter();
    // Passes the -1 on unscaled; getArea needs the same test, as squaring would turn -1 into a
    // positive area of about 0.785.
    return d < 0 ? -1 : kShapePi * d;
}

double ZxCircleShape::getArea() const {
    const double d = getDiameter();
    return d < 0 ? -1 : kShapePi * (d / 2) * (d / 2);
}

QList<QRectF> ZxCircleShape::rebuildHandlesWithCentre(const QPointF& centre) {
    m_resizeRects.clear();
    for (const QPointF& p : m_pts) m_resizeRects.append(handleRect(p));
    // The centre goes last, which puts it at index 2 or 3 as centreHandleIndex() expects. It waits
    // for completion because getCenter() gives (0, 0) until then.
    if (isComplete()) m_resizeRects.append(handleRect(centre));
    return m_resizeRects;
}

void ZxCircleShape::paintDiameterAndLabels(QPainter& painter) const {
    if (shows(LabelBitDiameter)) drawDiameter(painter);
    drawLabelLines(painter, labelLines(), true);
}

void ZxCircleShape::paintShapePrivate(QPainter& painter) const {
    if (!isComplete()) return;
    painter.drawEllipse(getDrawRect().translated(m_offset));
    paintDiameterAndLabels(painter);
}

// ZxCircle

QRectF ZxCircle::getDrawRect() const {
    if (m_pts.size() < 2) return QRectF(0, 0, 0, 0);
    return circleSquare(m_pts[0], getDiameter());
}

QPointF ZxCircle::getLabelRoot() const {
    return m_pts.size() == 2 ? m_pts[0] : QPointF(0, 0);
}

double ZxCircle::getDiameter() const {
    return m_pts.size() < 2 ? -1 : 2 * distance(m_pts[0], m_pts[1]);
}

// Mirroring the rim point in the centre gives the far end: centre (10, 10) and rim (16, 10) give
// (4, 10).
void ZxCircle::drawDiameter(QPainter& painter) const {
    // Through the centre, ending on the rim point.
    drawDashedLines(painter, {QLineF(2 * m_pts[0] - m_pts[1], m_pts[1]).translated(m_offset)});
}

// Zx2PtCircle

QPointF Zx2PtCircle::calcCenter(const QPointF& p, const QPointF& q) const {
    return (p + q) / 2;
}

QPointF Zx2PtCircle::getCenter() const {
    return m_pts.size() < 2 ? QPointF(0, 0) : calcCenter(m_pts[0], m_pts[1]);
}

double Zx2PtCircle::getDiameter() const {
    return m_pts.size() < 2 ? -1 : distance(m_pts[0], m_pts[1]);
}

QRectF Zx2PtCircle::getDrawRect() const {
    if (m_pts.size() < 2) return QRectF(0, 0, 0, 0);
    return circleSquare(getCenter(), getDiameter());
}

QPointF Zx2PtCircle::getLabelRoot() const {
    return m_pts.size() >= 2 ? getCenter() : QPointF(0, 0);
}

void Zx2PtCircle::drawDiameter(QPainter& painter) const {
    drawDashedLines(painter, {QLineF(m_pts[0], m_pts[1]).translated(m_offset)});
}

// Zx3PtCircle

bool isCollinearTriple(const QPointF& a, const QPointF& b, const QPointF& c) {
    // Twice the signed area of the triangle, so two coincident points also count as collinear.
    const double cross = (c.x() - a.x()) * (b.y() - a.y()) - (b.x() - a.x()) * (c.y() - a.y());
    return std::abs(cross) < kCollinear;
}

QPointF circleCentreThrough(const QPointF& a, const QPointF& b, const QPointF& c) {
    // The cross product tested here equals the divisor D in circumcentreOf, so the test keeps that
    // division away from zero. Returning a makes the three-point circle's diameter 0, since it is
    // measured from its first point.
    return isCollinearTriple(a, b, c) ? a : circumcentreOf(a, b, c);
}

QPointF circumcentreOf(const QPointF& a, const QPointF& b, const QPointF& c) {
    // Equal distance from a, b and c gives two linear equations for the centre P: (a - c) . P = A
    // and (a - b) . P = B. D is their determinant, and the return applies Cramer's rule. For a =
    // (0, 0), b = (4, 0), c = (0, 2): A = -2, B = -8, D = -8, and the centre is (2, 1).
    const double aa = a.x() * a.x() + a.y() * a.y();
    const double A = (aa - c.x() * c.x() - c.y() * c.y()) / 2;
    const double B = (aa - b.x() * b.x() - b.y() * b.y()) / 2;
    const double D = (a.y() - b.y()) * (a.x() - c.x()) - (a.y() - c.y()) * (a.x() - b.x());
    return QPointF((A * (a.y() - b.y()) - B * (a.y() - c.y())) / D,
                   (B * (a.x() - c.x()) - A * (a.x() - b.x())) / D);
}

bool Zx3PtCircle::isCollinear(const QPointF& a, const QPointF& b, const QPointF& c) const {
    return isCollinearTriple(a, b, c);
}

QPointF Zx3PtCircle::calcCenter(const QPointF& a, const QPointF& b, const QPointF& c) const {
    return circleCentreThrough(a, b, c);
}

QPointF Zx3PtCircle::getCenter() const {
    return m_pts.size() < 3 ? QPointF(0, 0) : calcCenter(m_pts[0], m_pts[1], m_pts[2]);
}

double Zx3PtCircle::getDiameter() const {
    // Measured from the first point on purpose: for collinear points the centre is that same
    // point, so the result is exactly 0.
    return m_pts.size() < 3 ? -1 : 2 * distance(m_pts[0], getCenter());
}

QRectF Zx3PtCircle::getDrawRect() const {
    if (m_pts.size() < 3) return QRectF(0, 0, 0, 0);
    const double d = getDiameter();
    return d > 0 ? circleSquare(getCenter(), d) : QRectF(0, 0, 0, 0);
}

QPointF Zx3PtCircle::getLabelRoot() const {
    return m_pts.size() >= 3 ? m_pts[0] : QPointF(0, 0);
}

void Zx3PtCircle::drawDiameter(QPainter& painter) const {
    // Through the centre, ending on the third point.
    drawDashedLines(painter, {QLineF(2 * getCenter() - m_pts[2], m_pts[2]).translated(m_offset)});
}

void Zx3PtCircle::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() == 2) {
        painter.drawLine(m_pts[0] + m_offset, m_pts[1] + m_offset);
        return;
    }
    if (m_pts.size() != 3) return;
    const QRectF square = getDrawRect();
    // Collinear points give an empty square and no ellipse, yet the diameter and labels below are
    // still painted.
    if (square.width() != 0 || square.height() != 0)
        painter.drawEllipse(square.translated(m_offset));
    paintDiameterAndLabels(painter);
}
