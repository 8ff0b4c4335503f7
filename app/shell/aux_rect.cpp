/*
 * Keeps a rectangle in image pixels that can be dragged whole or resized by its edges and corners.
 * hasFocus picks the part under the pointer, mousePress stores the starting point, mouseMove
 * builds a candidate that withinLimits must accept, and mouseRelease reports the result and drops
 * the part. Scale and image size are static, so all rectangles share them. They must be set before
 * dragging: with the initial maxima of 0 no candidate passes.
 */
#include "shell/aux_rect.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shell/present_widget.h"

namespace {

constexpr double kGrab = 5;  // corners and edges catch points closer than this
// Compared with right - left, which for a QRect is width - 1, so the smallest accepted side is 26
// pixels.
constexpr int kMinimumSide = 24;
constexpr int kBorder = 5;
constexpr int kPaintMinimumWidth = 11;

bool near(double a, double b) {
    return std::fabs(a - b) < kGrab;
}

}  // namespace

double ZxAuxRect::m_fScale = 1.0;
int ZxAuxRect::m_iMaxW = 0;
int ZxAuxRect::m_iMaxH = 0;

// Pen width 0 is cosmetic in Qt: the outline stays one pixel wide whatever the painter's scale.
ZxAuxRect::ZxAuxRect(const QString& name, const QColor& colour, eAuxRectType type, QWidget* parent)
    : QObject(parent), m_name(name), m_pen(colour, 0), m_type(type) {}

// Corners are tested before edges because a point near a corner can also pass an edge test. For a
// rectangle from (100, 100) to (300, 300), (103, 98) gives PosTopLeft, (103, 150) PosLeft and
// (106, 150) PosInside.
ePOS ZxAuxRect::partAt(const QPointF& p) const {
    if (!m_rect.isValid()) return PosNone;
    const double x = p.x(), y = p.y();
    const double l = m_rect.left(), t = m_rect.top(), r = m_rect.right(), b = m_rect.bottom();
    const bool atLeft = near(x, l), atRight = near(x, r), atTop = near(y, t), atBottom = near(y, b);
    const bool betweenX = x > l && x<r, betweenY = y> t && y < b;
    if (atTop && atLeft) return PosTopLeft;
    if (atTop && atRight) return PosTopRight;
    if (atBottom && atLeft) return PosBottomLeft;
    if (atBottom && atRight) return PosBottomRight;
    if (atTop && betweenX) return PosTop;
    if (atBottom && betweenX) return PosBottom;
    if (atLeft && betweenY) return PosLeft;
    if (atRight && betweenY) return PosRight;
    if (betweenX && betweenY) return PosInside;
    return PosNone;
}

bool ZxAuxRect::hasFocus(const QPointF& p) {
    m_active = partAt(p);
    return m_active != PosNone && !m_hidden;
}

ePOS ZxAuxRect::mouseHover(const QPointF& p) const {
    return m_hidden ? PosNone : partAt(p);
}

void ZxAuxRect::mousePress(const QPointF& p) {
    m_last = p;
}

// The top margin depends on the scale: at 1.0 the top must be at least 15, at 0.5 at least 25. The
// other three margins stay at 5 image pixels.
bool ZxAuxRect::withinLimits(const QRect& rect) const {
    return rect.right() - rect.left() > kMinimumSide && rect.bottom() - rect.top() > kMinimumSide &&
           rect.left() > kBorder - 1 && rect.top() >= 10 / m_fScale + kBorder &&
           rect.right() <= m_iMaxW - kBorder && rect.bottom() <= m_iMaxH - kBorder;
}

void ZxAuxRect::mouseMove(const QPointF& p) {
    if (m_active == PosNone) return;
    const QPointF moved = p - m_last;
    // Advances even if the candidate is refused below, so an inside drag applies only the step
    // since the latest move.
    m_last = p;
    QRect candidate = m_rect;
    const int x = static_cast<int>(p.x()), y = static_cast<int>(p.y());
    switch (m_active) {
        case PosInside:
            candidate.translate(static_cast<int>(std::lround(moved.x())),
                                static_cast<int>(std::lround(moved.y())));
            break;
        case PosTopLeft:
            // The QRect setters move only the named corner or edge and keep the opposite one, so
            // these cases resize. Dragging past the opposite side makes the difference negative,
            // which withinLimits refuses.
            candidate.setTopLeft(QPoint(x, y));
            break;
        case PosTop:
            candidate.setTop(y);
            break;
        case PosTopRight:
            candidate.setTopRight(QPoint(x, y));
            break;
        case PosLeft:
            candidate.setLeft(x);
            break;
        case PosRight:
            candidate.setRight(x);
            break;
        case PosBottomLeft:
            candidate.setBottomLeft(QPoint(x, y));
            break;
        case PosBottom:
            candidate.setBottom(y);
            break;
        case PosBottomRight:
            candidate.setBottomRight(QPoint(x, y));
            break;
        case PosNone:
            return;
    }
    // A refused candidate is dropped whole, not clamped, so the rectangle keeps its last accepted
    // geometry and no signal goes out.
    if (!withinLimits(candidate)) return;
    m_rect = candidate;
    emit sizeChanged(m_rect, m_type);
}

void ZxAuxRect::mouseRelease() {
    // Emitted before the part is cleared, so a directly connected slot can still read
    // activePart().
    emit sizeChangedFini(m_rect, m_type);
    m_active = PosNone;
}

// Inverts the image colour under the handle to make it stand out. Without a ZxPresentWidget as
// parent the base is black, which gives white handles.
QColor ZxAuxRect::handleColour(const QPoint& imagePoint) const {
    QRgb below = qRgb(0, 0, 0);
    if (auto* widget = qobject_cast<ZxPresentWidget*>(parent())) {
        below = widget->getImageValue(imagePoint.x(), imagePoint.y());
    }
    return QColor(255 - qRed(below), 255 - qGreen(below), 255 - qBlue(below));
}

void ZxAuxRect::paint(QPainter& painter, const QPoint& center) {
    if (m_hidden || !m_rect.isValid() || m_rect.width() < kPaintMinimumWidth) return;
    painter.save();
    const QRect shown = m_rect.translated(-center);
    painter.setPen(m_pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown);
    QFont font = painter.font();
    // Text and handles grow as the scale falls: at 0.5 the name is 30 points and a handle 16 units
    // wide. Above scale 4 the handles stop at 2 units.
    font.setPointSizeF(15 / m_fScale);
    painter.setFont(font);
    painter.drawText(shown.topLeft() + QPoint(10, -10), m_name);
    const double half = std::max(1.0, 4 / m_fScale);
    const QPoint c = m_rect.center();
    const QPoint handles[] = {m_rect.topLeft(),
                              QPoint(c.x(), m_rect.top()),
                              m_rect.topRight(),
                              QPoint(m_rect.left(), c.y()),
                              QPoint(m_rect.right(), c.y()),
                              m_rect.bottomLeft(),
                              QPoint(c.x(), m_rect.bottom()),
                              m_rect.bottomRight()};
    painter.setPen(Qt::NoPen);
    for (const QPoint& handle : handles) {
        const QPointF at = handle - center;
        // Drawn at the shifted position but coloured from the unshifted one, because the lookup
        // takes image coordinates.
        painter.fillRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half),
                         handleColour(handle));
    }
    painter.restore();
}
