#pragma once
// The measurement manager of one view: its tool, its shapes and their
// selection. This first form keeps shapes as positioned records so that the
// main window's tools, keys and deletion act on something real; the shape
// classes and undo come with the measurement rooms.
#include <QList>
#include <QObject>
#include <QPointF>

#include "measure/measure_types.h"

struct ZxPlacedShape {
    int type = Rect;  // eShapeType
    QPointF position;
    bool selected = false;
    float length = 0;  // scale bars: the length in `unit`
    int unit = UnitPx;
};

class ZxMeasureManager : public QObject {
    Q_OBJECT
  public:
    explicit ZxMeasureManager(QObject* parent = nullptr);

    void setMeasureMode(eMMode mode);
    eMMode measureMode() const { return m_mode; }

    // Moves the selected shapes by `step` image pixels; DirNone does nothing.
    void move(eDirection direction, int step);
    // Removes the selected shapes; nothing when none is selected.
    void rmShape();
    void setScaleBar(float length, eUnit unit);

    double resolution() const { return m_resolution; }
    void setResolution(double pixelsPerMetre) { m_resolution = pixelsPerMetre; }

    void addShape(const ZxPlacedShape& shape);
    const QList<ZxPlacedShape>& shapes() const { return m_shapes; }

  signals:
    void postMeasureMsg(eMMsg msg, int value1 = -1, int value2 = -1);

  private:
    eMMode m_mode = ModeSelect;
    double m_resolution = 0;
    QList<ZxPlacedShape> m_shapes;
};
