/*
 * Derives everything the two corner-spanned shapes report and draw from the two points in m_pts.
 * The measures are worked out anew on each call, so moving a corner leaves no stored measure to
 * refresh. Each shape has one labelLines() that picks the texts to show, and both the painting and
 * the label's update rectangle take their lines from it, so the two agree. Painting shifts the
 * outline by m_offset, while the measures, handles and update regions work on the unshifted
 * points.
 */
#include "measure/shapes/box_shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// ZxCornerBox

bool ZxCornerBox::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

QList<QRectF> ZxCornerBox::getResizeRects() {
    // Cleared before the completeness test, so an incomplete shape returns no handles left over
    // from an earlier call.
    m_resizeRects.clear();
    if (!isComplete()) return m_resizeRects;
    const double x0 = m_pts[0].x(), y0 = m_pts[0].y();
    const double x1 = m_pts[1].x(), y1 = m_pts[1].y();
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    // x0, y0 belong to the first corner clicked, not to the left or top one, so handle 0 stays on
    // that corner however the box is turned. Corners (0, 0) and (10, 20) give (0, 0), (0, 10), (0,
    // 20), (5, 0), (5, 20), (10, 0), (10, 10), (10, 20).
    for (const QPointF& p : {QPointF(x0, y0), QPointF(x0, ym), QPointF(x0, y1), QPointF(xm, y0),
                             QPointF(xm, y1), QPointF(x1, y0), QPointF(x1, ym), QPointF(x1, y1)})
        m_resizeRects.append(handleRect(p));
    return m_resizeRects;
}

QPointF ZxCornerBox::getLabelRoot() const {
    if (!isComplete()) return QPointF(0, 0);
    // y grows downwards, so the smaller y is the top edge whichever corner came first.
    return QPointF((m_pts[0].x() + m_pts[1].x()) / 2, std::min(m_pts[0].y(), m_pts[1].y()));
}

// ZxRect

ZxRect::ZxRect() : ZxCornerBox(Rect) {
    m_shapeLabel = LabelBitPerimeter | LabelBitArea | LabelBitLengthWidth;
    m_showLabel = LabelBitLengthWidth;
}

double ZxRect::getLength() const {
    // The absolute value frees the result from the click order: x of 30 and then 10 gives 20. A
    // finished box may have length 0, so -1 marks the unfinished one.
    return m_pts.size() < 2 ? -1 : std::abs(m_pts.first().x() - m_pts.last().x());
}

double ZxRect::getWidth() const {
    return m_pts.size() < 2 ? -1 : std::abs(m_pts.first().y() - m_pts.last().y());
}

double ZxRect::getPerimeter() const {
    return m_pts.size() < 2 ? -1 : 2 * (getLength() + getWidth());
}

double ZxRect::getArea() const {
    // The size test cannot be left to the two extents: their -1 values would multiply to an area
    // of 1.
    return m_pts.size() < 2 ? -1 : getLength() * getWidth();
}

QPointF ZxRect::getStartPt() const {
    return getPt(0);
}

QPointF ZxRect::getEndPt() const {
    return getPt(1);
}

QStringList ZxRect::labelLines() const {
    if (!isComplete()) return {};
    QStringList lines;
    if (shows(LabelBitArea)) lines << getLabelText(LabelArea, 0);
    if (shows(LabelBitPerimeter)) lines << getLabelText(LabelPerimeter, 0);
    if (shows(LabelBitLength | LabelBitLengthWidth))
        lines << getLabelText(LabelWidth, 0) << getLabelText(LabelLength, 0);
    return lines;
}

QRectF ZxRect::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxRect::getUpdateRegion(int w) const {
    const QRect outer = getDrawRect().adjusted(-w, -w, w, w).toAlignedRect();
    // The outer rectangle has already grown by w, so stepping in by 2w leaves w inside the
    // outline. With w = 3, a 100 x 50 box gives 106 x 56 outside and 94 x 44 inside. When the box
    // is too small for a hole, the inner rectangle is empty and the whole outer one remains.
    const QRect inner = outer.adjusted(2 * w, 2 * w, -2 * w, -2 * w);
    return QRegion(outer).subtracted(QRegion(inner));
}

void ZxRect::paintShapePrivate(QPainter& painter) const {
    if (!isComplete()) return;
    painter.drawRect(getDrawRect().translated(m_offset));
    drawLabelLines(painter, labelLines(), true);
}

// ZxEllipse

ZxEllipse::ZxEllipse() : ZxCornerBox(Ellipse) {
    m_shapeLabel = LabelBitAxis;
    m_showLabel = LabelBitAxis;
}

double ZxEllipse::getLongAxis() const {
    if (m_pts.size() < 2) return -1;
    return std::max(std::abs(m_pts[0].x() - m_pts[1].x()), std::abs(m_pts[0].y() - m_pts[1].y()));
}

double ZxEllipse::getShortAxis() const {
    if (m_pts.size() < 2) return -1;
    return std::min(std::abs(m_pts[0].x() - m_pts[1].x()), std::abs(m_pts[0].y() - m_pts[1].y()));
}

double ZxEllipse::getArea() const {
    if (m_pts.size() < 2) return -1;
    return kShapePi * (getLongAxis() / 2) * (getShortAxis() / 2);
}

double ZxEllipse::getPerimeter() const {
    if (m_pts.size() < 2) return -1;
    const double a = getLongAxis() / 2;
    const double b = getShortAxis() / 2;
    // Coincident corners would make the next line divide 0 by 0.
    if (a + b == 0) return 0;
    // h is 0 for a circle, which leaves exactly pi * (a + b), and 1 for a fully flat ellipse. With
    // a = 10 and b = 0 the factor is 1 + 3 / 11 and the result about 39.98, close to the true 40.
    const double h = ((a - b) / (a + b)) * ((a - b) / (a + b));
    return kShapePi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

QStringList ZxEllipse::labelLines() const {
    if (!isComplete() || !shows(LabelBitAxis)) return {};
    return {getLabelText(LabelShortAxis, 0), getLabelText(LabelLongAxis, 0)};
}

QRectF ZxEllipse::getLabelUpdateRect() const {
    return labelLinesRect(labelLines());
}

QRegion ZxEllipse::getUpdateRegion(int w) const {
    return ellipseBand(getDrawRect(), w);
}

// Reads both corners without a size test, so the caller must make sure the shape is complete, as
// paintShapePrivate does.
void ZxEllipse::drawAxis(QPainter& painter) const {
    const double x0 = m_pts[0].x(), y0 = m_pts[0].y();
    const double x1 = m_pts[1].x(), y1 = m_pts[1].y();
    drawDashedLines(
        painter,
        {QLineF(QPointF((x0 + x1) / 2, y0), QPointF((x0 + x1) / 2, y1)).translated(m_offset),
         QLineF(QPointF(x0, (y0 + y1) / 2), QPointF(x1, (y0 + y1) / 2)).translated(m_offset)});
}

void ZxEllipse::paintShapePrivate(QPainter& painter) const {
    if (!isComplete()) return;
    painter.drawEllipse(getDrawRect().translated(m_offset));
    if (shows(LabelBitAxis)) drawAxis(painter);
    drawLabelLines(painter, labelLines(), true);
}
