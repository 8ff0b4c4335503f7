/*
 * Hit-tests, drags and paints one region rectangle in frame pixels. hasFocus() picks the part
 * under the pointer, mousePress() stores the starting point, and each mouseMove() builds a
 * candidate rectangle that is taken over only if it keeps the limits. mouseRelease() reports the
 * final rectangle and disarms the part, so another drag needs hasFocus() again. The static scale
 * and frame size feed the limits and keep name and handles at a steady size on screen.
 */
#include "views/aux_rect.h"

#include <QFont>
#include <QPainter>

#include "views/present_widget.h"

namespace {

constexpr int kGrab = 5;
constexpr int kMinimumSide = 25;
constexpr int kBorder = 5;
constexpr int kPaintMinimumWidth = 11;

bool near(int value, int a) {
    // Both bounds are exclusive: for a = 100 the values 96 to 104 match.
    return a - kGrab < value && value < a + kGrab;
}

}  // namespace

double ZxAuxRect::m_fScale = 1.0;
// While the frame size is still 0, withinLimits() refuses every candidate, so a drag changes
// nothing until the live widget has set it.
int ZxAuxRect::m_iMaxW = 0;
int ZxAuxRect::m_iMaxH = 0;

ZxAuxRect::ZxAuxRect(const QString& name, const QColor& colour, eAuxRectType type, QWidget* widget)
    : m_type(type),
      m_name(name),
      m_pen(QBrush(colour), 0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin),
      m_widget(widget) {
    // A cosmetic pen keeps its width on screen however the painter is scaled.
    m_pen.setCosmetic(true);
}

ePOS ZxAuxRect::getPosType(const QPointF& p, const QRect& r) const {
    const int x = static_cast<int>(p.x()), y = static_cast<int>(p.y());
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    const int midY = t + (b - t + 1) / 2, midX = l + (rt - l + 1) / 2;
    // The edges themselves do not count as inside; they are caught only near a handle.
    ePOS pos = (l < x && x < rt && t < y && y < b) ? PosInside : PosNone;
    // Later matches win, as the handles of a small rectangle overlap.
    const struct {
        bool hit;
        ePOS pos;
    } handles[] = {
        {near(x, l) && near(y, t), PosTopLeft},    {near(x, rt) && near(y, t), PosTopRight},
        {near(x, l) && near(y, b), PosBottomLeft}, {near(x, rt) && near(y, b), PosBottomRight},
        {near(x, l) && near(y, midY), PosLeft},    {near(x, rt) && near(y, midY), PosRight},
        {near(x, midX) && near(y, t), PosTop},     {near(x, midX) && near(y, b), PosBottom},
    };
    for (const auto& h : handles)
        if (h.hit) pos = h.pos;
    return pos;
}

bool ZxAuxRect::hasFocus(const QPointF& p) {
    // The part is stored even while the rectangle is hidden; the result is what tells the caller
    // whether it may be dragged.
    m_mode = getPosType(p, m_rect);
    return m_mode != PosNone && !m_hidden;
}

ePOS ZxAuxRect::mouseHover(const QPointF& p) const {
    return m_hidden ? PosNone : getPosType(p, m_rect);
}

void ZxAuxRect::mousePress(const QPointF& p) {
    m_last = p;
}

void ZxAuxRect::mouseMove(const QPointF& p) {
    updateRect(p);
}

void ZxAuxRect::mouseRelease() {
    // Emitted before the part is cleared, and also when the rectangle has not moved.
    emit sizeChangedFini(m_rect, m_type);
    m_mode = PosNone;
}

bool ZxAuxRect::withinLimits(const QRect& r) const {
    // QRect::right() is left + width - 1, so a difference of 25 means at least 26 pixels. The top
    // margin grows as the view shrinks: at scale 0.5 the top must be at least 10 / 0.5 + 5 = 25,
    // at scale 2 at least 10.
    return r.right() - r.left() >= kMinimumSide && r.bottom() - r.top() >= kMinimumSide &&
           r.left() >= kBorder && r.top() >= 10 / m_fScale + kBorder &&
           r.right() <= m_iMaxW - kBorder && r.bottom() <= m_iMaxH - kBorder;
}

void ZxAuxRect::updateRect(const QPointF& p) {
    if (m_mode == PosNone) return;
    // The body moves by the distance since the last point, while handles put their edges at the
    // pointer itself and leave the opposite edges in place.
    const int dx = qRound(p.x() - m_last.x()), dy = qRound(p.y() - m_last.y());
    const int x = static_cast<int>(p.x()), y = static_cast<int>(p.y());
    QRect c = m_rect;
    switch (m_mode) {
        case PosInside:
            c.translate(dx, dy);
            break;
        case PosTopLeft:
            c.setLeft(x);
            c.setTop(y);
            break;
        case PosTop:
            c.setTop(y);
            break;
        case PosTopRight:
            c.setRight(x);
            c.setTop(y);
            break;
        case PosLeft:
            c.setLeft(x);
            break;
        case PosRight:
            c.setRight(x);
            break;
        case PosBottomLeft:
            c.setLeft(x);
            c.setBottom(y);
            break;
        case PosBottom:
            c.setBottom(y);
            break;
        case PosBottomRight:
            c.setRight(x);
            c.setBottom(y);
            break;
        case PosNone:
            break;
    }
    // Advances even when the step is refused below, so the next distance counts from this point.
    m_last = p;
    // A candidate outside the limits is dropped whole, not clamped. This also stops an edge from
    // being pulled past its opposite one, as the difference would turn negative.
    if (!withinLimits(c)) return;
    m_rect = c;
    emit sizeChanged(m_rect, m_type);
}

void ZxAuxRect::paint(QPainter& painter, const QPoint& offset) {
    // A default QRect has its right edge left of its left edge and is skipped here, so a region
    // that was never set draws nothing.
    if (m_hidden || m_rect.right() < m_rect.left() || m_rect.bottom() < m_rect.top() ||
        m_rect.right() - m_rect.left() + 1 < kPaintMinimumWidth)
        return;
    painter.save();
    // The caller's painter has its origin at the frame centre. For a 640 x 480 frame the offset is
    // (319, 239), and frame point (0, 0) lands at (-319, -239).
    const QRect shown = m_rect.translated(-offset);
    painter.setPen(m_pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown);
    QFont font = painter.font();
    // Dividing by the scale cancels the painter's scaling, so the name keeps its size on screen.
    font.setPointSizeF(15 / m_fScale);
    painter.setFont(font);
    painter.drawText(QPoint(shown.left() + 10, shown.top() - 10), m_name);
    drawCornerRect(painter, shown);
    painter.restore();
}

QColor ZxAuxRect::handleColour(const QPoint& framePoint) const {
    auto* view = qobject_cast<ZxPresentWidget*>(m_widget);
    // Only a live present widget can supply the pixel under a handle; otherwise the handles are
    // black.
    if (!view || !view->isLive()) return Qt::black;
    return reverseColor(view->getImageValue(framePoint.x(), framePoint.y()));
}

void ZxAuxRect::drawCornerRect(QPainter& painter, const QRect& r) {
    // Half the handle's side in frame pixels: 5 at scale 1, 2 at scale 2. Above scale 5 it
    // truncates to 0 and no handles are drawn.
    const int a = static_cast<int>(5 / m_fScale);
    const int midY = r.bottom() - (r.bottom() - r.top() + 1) / 2;
    const int midX = r.right() - (r.right() - r.left() + 1) / 2;
    const QPoint points[] = {r.topLeft(),
                             QPoint(midX, r.top()),
                             r.topRight(),
                             QPoint(r.left(), midY),
                             QPoint(r.right(), midY),
                             r.bottomLeft(),
                             QPoint(midX, r.bottom()),
                             r.bottomRight()};
    if (a <= 0) return;
    // Undoes the shift made in paint(), because handleColour() looks pixels up by frame
    // coordinates.
    const QPoint back = m_rect.topLeft() - r.topLeft();
    painter.setBrush(Qt::NoBrush);
    for (const QPoint& pt : points) {
        painter.setPen(
            QPen(QBrush(handleColour(pt + back)), 0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        // A one-pixel outline of a QRect reaches one past its right and
        // bottom, so this covers x - a .. x + a - 1.
        painter.drawRect(QRect(pt.x() - a, pt.y() - a, 2 * a - 1, 2 * a - 1));
    }
}

QColor ZxAuxRect::reverseColor(uint rgb) {
    // Lightness runs from 0 to 255 and is mirrored: a pixel of lightness 200 gives grey 55.
    const int g = QColor::fromRgb(rgb).lightness();
    return QColor(255 - g, 255 - g, 255 - g);
}
