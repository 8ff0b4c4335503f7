#pragma once
// Stand-in for an auxiliary rectangle drawn over the live image (the
// white-balance or the exposure region): its geometry, hidden flag, the
// parts a point can grab, dragging within the image's limits, painting and
// its signals. The camera room's class replaces it.
#include <QColor>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

#include "shell/aux_rect_types.h"

class QPainter;
class QWidget;

class ZxAuxRect : public QObject {
    Q_OBJECT
  public:
    ZxAuxRect(const QString& name, const QColor& colour, eAuxRectType type, QWidget* parent);

    // The part under p (corners and edges catch points closer than 5 image
    // pixels) becomes the active part; true when there is one and the
    // rectangle is shown.
    bool hasFocus(const QPointF& p);
    // The part under p, not remembered; PosNone when hidden.
    ePOS mouseHover(const QPointF& p) const;
    void mousePress(const QPointF& p);
    // Moves or resizes by the active part when the result stays within the
    // limits; emits sizeChanged for an accepted rectangle.
    void mouseMove(const QPointF& p);
    // Emits sizeChangedFini and forgets the active part.
    void mouseRelease();
    // Draws the rectangle, its name and handles, moved by -center.
    void paint(QPainter& painter, const QPoint& center);

    eAuxRectType type() const { return m_type; }
    ePOS activePart() const { return m_active; }

    QRect m_rect;          // image pixels
    bool m_hidden = true;  // set directly by the live widget

    // The live widget's scale and image size.
    static double m_fScale;
    static int m_iMaxW;
    static int m_iMaxH;

  signals:
    void sizeChanged(QRect rect, eAuxRectType type);
    void sizeChangedFini(QRect rect, eAuxRectType type);

  private:
    ePOS partAt(const QPointF& p) const;
    bool withinLimits(const QRect& rect) const;
    QColor handleColour(const QPoint& imagePoint) const;

    QString m_name;
    QPen m_pen;
    eAuxRectType m_type;
    ePOS m_active = PosNone;
    QPointF m_last;
};
