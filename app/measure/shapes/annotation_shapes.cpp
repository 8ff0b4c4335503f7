/*
 * Paints a text box, a scale bar and a calibration line, and computes their update regions. The
 * bar and the line keep their tick ends in m_externPts, which updateExternShape derives from
 * m_pts; setPt runs it after storing a point, and without four tick ends both the region and the
 * painting stay empty. The ends are stored in pairs, one pair for each tick, and the code that
 * reads them relies on that order.
 */
#include "measure/shapes/annotation_shapes.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "measure/shapes/measure_vocabulary.h"

namespace {

constexpr double kBarTickHalf = 12;
constexpr double kCalibrationTickHalf = 30;
constexpr double kUpright = 1e-6;
// The scale bar's label sits this much higher than a label line.
constexpr double kBarLabelLift = 5;

}  // namespace

// ZxText

ZxText::ZxText(const ZxShape* other) : ZxCornerBox(other) {
    // Read through the base interface, so any kind of shape will do without a cast, but other must
    // not be null.
    setText(other->getText());
}

ZxText::~ZxText() = default;

QRegion ZxText::getUpdateRegion(int w) const {
    // Rounds outwards so that no edge is lost: a box from x 10.4 to 50.2 with w 3 covers 7 to 54.
    return QRegion(getDrawRect().adjusted(-w, -w, w, w).toAlignedRect());
}

void ZxText::paintShapePrivate(QPainter& painter) const {
    if (!isComplete()) return;
    const QRectF box = getDrawRect();
    // Measured with the painter's own font so that the cut fits what is drawn; the width is
    // truncated, so 99.7 allows 99 pixels.
    const QString shown = painter.fontMetrics().elidedText(
        m_text, Qt::ElideRight, static_cast<int>(box.width()), Qt::TextShowMnemonic);
    painter.drawText(box.translated(m_offset), Qt::AlignHCenter, shown);
}

// ZxScaleBar

ZxScaleBar::ZxScaleBar() : ZxShape(ScaleBar) {
    m_shapeLabel = LabelBitLength;
    m_showLabel = LabelBitLength;
}

ZxScaleBar::ZxScaleBar(const ZxShape* other) : ZxShape(other) {
    // Another kind of shape has no bar length to give, and m_length then keeps its initial 0.
    if (const auto* bar = dynamic_cast<const ZxScaleBar*>(other)) m_length = bar->m_length;
}

bool ZxScaleBar::isMoved(const QPointF& p) {
    return !m_pts.isEmpty() && ZxShape::isMoved(p);
}

bool ZxScaleBar::isResized(const QPointF& /*p*/) const {
    return false;
}

void ZxScaleBar::setPt(int index, const QPointF& p) {
    if (index > m_pts.size()) return;
    ZxShape::setPt(index, p);
    updateExternShape();
}

void ZxScaleBar::updateExternShape() {
    if (m_pts.isEmpty()) return;
    m_externPts.clear();
    const QPointF p = m_pts[0];
    const double half = m_length / 2;
    // Upper left, lower left, upper right, lower right: getDrawRect takes the first and last as
    // opposite corners. With the point at (100, 50) and m_length 60 they are (70, 38), (70, 62),
    // (130, 38) and (130, 62).
    m_externPts << QPointF(p.x() - half, p.y() - kBarTickHalf)
                << QPointF(p.x() - half, p.y() + kBarTickHalf)
                << QPointF(p.x() + half, p.y() - kBarTickHalf)
                << QPointF(p.x() + half, p.y() + kBarTickHalf);
}

QRectF ZxScaleBar::getDrawRect() const {
    if (m_externPts.size() != 4) return QRectF(0, 0, 0, 0);
    return QRectF(m_externPts[0], m_externPts[3]);
}

QList<QRectF> ZxScaleBar::getResizeRects() {
    m_resizeRects.clear();
    return m_resizeRects;
}

QPointF ZxScaleBar::getLabelRoot() const {
    return m_pts.size() == 1 ? m_pts[0] : QPointF(0, 0);
}

double ZxScaleBar::getLength() const {
    return m_length;
}

// Worked out from m_length on each call, while the ticks are stored: after a change of m_length,
// updateExternShape must run or the ticks stay at the old ends. Needs a point in m_pts, which both
// callers check.
QLineF ZxScaleBar::bar() const {
    const QPointF p = m_pts[0];
    return QLineF(p.x() - m_length / 2, p.y(), p.x() + m_length / 2, p.y());
}

QRegion ZxScaleBar::getUpdateRegion(int w) const {
    if (m_pts.size() != 1 || m_externPts.size() != 4) return QRegion();
    const QLineF line = bar();
    return uniteRegions({lineRegion(line.p1(), line.p2(), w),
                         lineRegion(m_externPts[0], m_externPts[1], w),
                         lineRegion(m_externPts[2], m_externPts[3], w)});
}

void ZxScaleBar::paintShapePrivate(QPainter& painter) const {
    if (m_pts.size() != 1 || m_externPts.size() != 4) return;
    painter.drawLines(QVector<QLineF>{bar().translated(m_offset),
                                      QLineF(m_externPts[0], m_externPts[1]).translated(m_offset),
                                      QLineF(m_externPts[2], m_externPts[3]).translated(m_offset)});
    if (!shows(LabelBitLength)) return;
    const QString text = getLabelText(LabelLength, 0);
    QRectF box = getLabelRect(text, 0).translated(m_offset);
    // Only the top edge moves, so the box grows by 5 and the vertically centred text rises by half
    // of that.
    box.setTop(box.top() - kBarLabelLift);
    painter.setPen(QColor(Qt::red));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// ZxCalibrationShape

bool ZxCalibrationShape::isMoved(const QPointF& p) {
    return m_pts.size() >= 2 && ZxShape::isMoved(p);
}

void ZxCalibrationShape::setPt(int index, const QPointF& p) {
    ZxShape::setPt(index, p);
    if (isComplete()) updateExternShape();
}

void ZxCalibrationShape::updateExternShape() {
    if (!isComplete()) return;
    m_externPts.clear();
    const QPointF p0 = m_pts[0], p1 = m_pts[1];
    // Across the line; for an upright line towards -x first.
    QPointF across(-1, 0);
    // Keeps a zero or tiny difference out of the division; coinciding ends therefore get
    // horizontal ticks.
    if (std::abs(p0.x() - p1.x()) >= kUpright) {
        const double theta = std::atan((p0.y() - p1.y()) / (p0.x() - p1.x()));
        // A unit vector at a right angle to the line. From (0, 0) to (100, 0) theta is 0, across
        // is (0, 1) and the first tick runs from (0, 30) to (0, -30).
        across = QPointF(-std::sin(theta), std::cos(theta));
    }
    const QPointF tick = kCalibrationTickHalf * across;
    m_externPts << p0 + tick << p0 - tick << p1 + tick << p1 - tick;
}

double ZxCalibrationShape::getLength() const {
    return isComplete() ? std::hypot(m_pts[1].x() - m_pts[0].x(), m_pts[1].y() - m_pts[0].y()) : -1;
}

QPointF ZxCalibrationShape::getLabelRoot() const {
    return isComplete() ? (m_pts[0] + m_pts[1]) / 2 : QPointF(0, 0);
}

QString ZxCalibrationShape::getCalibrationText() const {
    return QString::number(getLength(), 'f', 2) + QLatin1Char(' ') + getUnitStr(UnitPx);
}

QRegion ZxCalibrationShape::getUpdateRegion(int w) const {
    if (!isComplete() || m_externPts.size() != 4) return QRegion();
    return uniteRegions({lineRegion(m_pts[0], m_pts[1], w),
                         lineRegion(m_externPts[0], m_externPts[1], w),
                         lineRegion(m_externPts[2], m_externPts[3], w)});
}

void ZxCalibrationShape::paintShapePrivate(QPainter& painter) const {
    if (!isComplete() || m_externPts.size() != 4) return;
    painter.drawLine(m_pts[0] + m_offset, m_pts[1] + m_offset);
    drawDashedLines(painter, {QLineF(m_externPts[0], m_externPts[1]).translated(m_offset),
                              QLineF(m_externPts[2], m_externPts[3]).translated(m_offset)});
    const QString text = getCalibrationText();
    // Set after the lines are drawn, so that only the text is red.
    painter.setPen(QColor(Qt::red));
    painter.drawText(getLabelRect(text, 0).translated(m_offset), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
}
