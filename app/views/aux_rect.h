#pragma once
// The views room (app/views): the view base, the live and image views, the
// drawing widgets and the region rectangles over the live image.
//
// A named, coloured region rectangle drawn over the live image (the
// white-balance or the exposure region), moved by its body and resized by
// eight handles. Coordinates are frame pixels.
#include <QColor>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include "views/aux_rect_types.h"

class QPainter;
class QWidget;

class ZxAuxRect : public QObject {
    Q_OBJECT
  public:
    // `widget` is the one it is painted on; the view owns the rectangle.
    ZxAuxRect(const QString& name, const QColor& colour, eAuxRectType type, QWidget* widget);

    void setRect(const QRect& rect) { m_rect = rect; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    QRect getAuxRect() const { return m_rect; }

    // The part of r under p; corners and edge middles catch points closer
    // than 5 pixels on both axes.
    ePOS getPosType(const QPointF& p, const QRect& r) const;
    // Arms the drag with the part under p; true when there is one and the
    // rectangle is shown.
    bool hasFocus(const QPointF& p);
    ePOS mouseHover(const QPointF& p) const;
    void mousePress(const QPointF& p);
    void mouseMove(const QPointF& p);
    void mouseRelease();
    void updateRect(const QPointF& p);

    // Draws the rectangle, its name and handles, moved by -offset.
    void paint(QPainter& painter, const QPoint& offset);
    void drawCornerRect(QPainter& painter, const QRect& r);
    // An opaque grey that stands out from rgb.
    static QColor reverseColor(uint rgb);

    eAuxRectType type() const { return m_type; }
    ePOS activePart() const { return m_mode; }

    QRect m_rect;
    bool m_hidden = true;

    // The live view's display scale and frame size, shared by every rectangle.
    static double m_fScale;
    static int m_iMaxW;
    static int m_iMaxH;

  signals:
    void sizeChanged(QRect newRect, eAuxRectType type);
    void sizeChangedFini(QRect newRect, eAuxRectType type);

  private:
    bool withinLimits(const QRect& r) const;
    QColor handleColour(const QPoint& framePoint) const;

    eAuxRectType m_type;
    QString m_name;
    ePOS m_mode = PosNone;
    QPointF m_last;
    QPen m_pen;
    QWidget* m_widget;
};
