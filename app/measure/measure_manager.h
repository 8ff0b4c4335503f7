#pragma once
// The measurement manager of one view: its tool, its shapes and their
// selection. This first form keeps shapes as positioned records so that the
// main window's tools, keys and deletion and the drawing widgets' mouse,
// paint and save roads act on something real; it records the mouse calls it
// gets. The shape classes and the editing come with the measurement rooms.
#include <QList>
#include <QObject>
#include <QPointF>
#include <Qt>

#include "measure/measure_types.h"
#include "measure/shape_item.h"

class QMouseEvent;
class QPainter;
class QUndoStack;
class ZxShape;

struct ZxPlacedShape {
    int type = Rect;  // eShapeType
    QPointF position;
    bool selected = false;
    float length = 0;  // scale bars: the length in `unit`
    int unit = UnitPx;
    QString name{};
    QString text{};
    bool visible = true;
    bool locked = false;
};

// Paints a placed shape: a square of kPlacedShapeSide image pixels around
// its position shifted by `offset`, in its type's default colour.
constexpr int kPlacedShapeSide = 9;
void paintPlacedShape(QPainter& painter, const ZxPlacedShape& shape, const QPointF& offset);

// One mouse call the manager received, in image pixels.
struct ZxManagerCall {
    enum Kind { Press, Move, Release, DoubleClick };
    Kind kind;
    QPointF point;
    Qt::MouseButton button;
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

    // Adds a shape through the undo stack.
    void addShape(const ZxPlacedShape& shape);
    const QList<ZxPlacedShape>& shapes() const { return m_shapes; }
    const QList<ZxPlacedShape>& getShapeListRef() const { return m_shapes; }
    // Removes every shape and clears the undo stack.
    void reSetMMager();
    // Removes every shape as one undo step; nothing for an empty list.
    void rmAllShapes();
    // Takes the shapes read from an image file, without undo.
    void addExifShapes(const QList<ZxPlacedShape>& shapes);

    // The measurement row of shape `index` (index, type, name, flags, text,
    // its position as the centre); one of index -1 for none.
    tagShapeItem shapeItem(int index) const;
    void getShapeItemList(QList<tagShapeItem>& out) const;
    // Applies an edited row to the shape of its index.
    void updateShapeWithInfo(const tagShapeItem& item);
    // The shape at `row` (the current one outside the list) becomes current
    // and selected; the others stay selected only with `add`.
    void choseShape(const int& row, const bool& add);
    // Selects the shapes from the lower to the higher row, clearing the rest;
    // a negative bound only clears.
    void choseShape(const int& first, const int& last);
    // The index of the current shape, -1 without one.
    int curShapeIndex() const { return m_curIndex; }
    // Shapes recomputed after a change of unit, calibration or resolution.
    void updateAll();
    int updateAllCount() const { return m_updateAllCount; }
    // Shows or removes the calibration line.
    void enableCalibration(bool on) { m_calibrating = on; }
    bool calibrating() const { return m_calibrating; }
    // Profile shapes recomputed on a new live frame.
    void updateProfile() { ++m_profileUpdates; }
    int profileUpdates() const { return m_profileUpdates; }

    // 1 while a polygon or curve is placed point by point, else 0.
    int drawState() const { return m_drawState; }
    void setDrawState(int state) { m_drawState = state; }
    QUndoStack* undoStack() const { return m_undoStack; }
    // Null clears the current shape; posts message 6.
    void setCurShape(ZxShape* shape);
    ZxShape* curShape() const { return m_curShape; }

    void mousePress(QMouseEvent* event, const QPointF& p);
    void mouseMove(const QPointF& p);
    void mouseRelease(QMouseEvent* event, const QPointF& p);
    // True when the double click was used: this form finishes a placement
    // point by point (draw state 1), which ends it.
    bool mouseDoubleClick(QMouseEvent* event, const QPointF& p);
    // Paints every shape in image pixels shifted by ZxShape::m_offset.
    void paint(QPainter& painter);

    const QList<ZxManagerCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int paintCount() const { return m_paintCount; }

  signals:
    void postMeasureMsg(eMMsg msg, int value1 = -1, int value2 = -1);
    void postProfileMsg(QPointF startPt, QPointF endPt);
    // The calibration line's length in image pixels.
    void calibrationLengthChanged(double length);

  private:
    friend class AddPlacedShape;
    friend class RemoveAllPlacedShapes;
    void record(ZxManagerCall::Kind kind, const QPointF& p, QMouseEvent* event);

    eMMode m_mode = ModeSelect;
    double m_resolution = 0;
    QList<ZxPlacedShape> m_shapes;
    int m_drawState = 0;
    QUndoStack* m_undoStack;
    ZxShape* m_curShape = nullptr;
    int m_curIndex = -1;
    int m_updateAllCount = 0;
    int m_profileUpdates = 0;
    bool m_calibrating = false;
    QList<ZxManagerCall> m_calls;
    int m_paintCount = 0;
};
