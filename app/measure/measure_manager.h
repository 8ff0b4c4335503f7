#pragma once
// The measurement manager of one view: the ordered shape list (the table's
// rows), the current shape and the selection, the tool, the calibration
// line while a calibration is measured, and the undo stack through which
// every user edit passes. It works in image pixels; the view maps its mouse
// positions and sets up the painter. Every change is told as a measurement
// message, in a fixed order that the table relies on.
//
// Ownership: the manager owns the shapes of its list and the calibration
// line; a shape that an undoable edit took out of the list is held by the
// commands that name it and freed with the last of them.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRegion>
#include <QString>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class QMouseEvent;
class QPainter;
class QUndoStack;
class ZxShape;

// An end-point decoration kind; stored, never read.
enum eEndPtType : int { EndPtNone = 0 };

class ZxMeasureManager : public QObject {
    Q_OBJECT
  public:
    explicit ZxMeasureManager(QObject* parent = nullptr);
    ~ZxMeasureManager() override;
    ZxMeasureManager(const ZxMeasureManager&) = delete;
    ZxMeasureManager& operator=(const ZxMeasureManager&) = delete;

    // Read and written by the views, the main window and the undo commands.
    QUndoStack* m_undoStack;
    QList<ZxShape*> m_shapes;
    ZxShape* m_curShape = nullptr;
    int m_createState = 0;  // 0 idle, 1 drawing, 2 no tool
    double m_resolution = 0;
    QPointF m_labelDiffBak;

    QUndoStack* undoStack() const { return m_undoStack; }
    double resolution() const { return m_resolution; }
    void setResolution(double pixelsPerMetre) { m_resolution = pixelsPerMetre; }
    eMMode measureMode() const { return m_mode; }
    ZxShape* calibShape() const { return m_calibShape; }
    // The shape being drawn, null when none is.
    ZxShape* drawingShape() const { return m_drawing; }
    bool calibrating() const { return m_calibShape != nullptr; }
    // How often the shapes were told to recompute for a new unit,
    // calibration or resolution.
    int updateAllCount() const { return m_updateAllCount; }

    // The tool; an unfinished shape is taken out again.
    void setMeasureMode(eMMode mode);
    // Nudges the selected, visible and unlocked shapes; one undo step.
    void move(eDirection direction, int step);
    // Takes the shapes read from an image (they become the manager's),
    // without undo.
    void addExifShapes(const QList<ZxShape*>& list);
    void setCurShape(ZxShape* shape);
    // Removes the selected shapes as one undo step; nothing when none is
    // selected.
    void rmShape();
    // Destroys every shape and the calibration line, without undo.
    void rmAllObjects();
    void rmAllShapes();
    void reSetMMager();
    int indexOf(ZxShape* shape) const;
    // Applies an edited row to the shape of its index, as one undo step.
    void updateShapeWithInfo(const tagShapeItem& item);
    void updateProfile();
    void paint(QPainter& painter);
    void choseShape(const int& row, const bool& add);
    void choseShape(const int& first, const int& last);
    void choseShape(ZxShape* shape, const bool& add);
    void updateAll();
    void hFlip();
    void vFlip();
    void setScaleBar(float length, eUnit unit);
    void enableCalibration(bool on);
    QList<ZxShape*> getShapeListRef() const { return m_shapes; }
    // Copies of every finished shape; the caller owns them.
    void getShapeList(QList<ZxShape*>& out) const;
    void getShapeItemList(QList<tagShapeItem>& out) const;
    // The row of the shape at the index, in the calibrated unit.
    tagShapeItem getInfo(int index) const;

    // Undo and redo as the view's keys run them: a shape being drawn is
    // taken out first.
    void undo();
    void redo();
    // Takes a shape being drawn out of the list, leaving no redo entry;
    // nothing when none is.
    void cancelDrawing();

    void addShape(ZxShape* shape);
    void setVisible(ZxShape* s, const bool& v);
    void setLock(ZxShape* s, const bool& v);
    void setWidth(ZxShape* s, const int& w);
    void setStyle(ZxShape* s, const ePenStyle& st);
    void setName(ZxShape* s, const QString& n);
    void setText(ZxShape* s, const QString& t);
    void setColor(ZxShape* s, const QColor& c);
    void setPts(ZxShape* s, const QList<QPointF>& pts);
    void setLabelDiff(ZxShape* s, const QPointF& d);
    void clearFocus();
    void setEndPointType(eEndPtType type) { m_endPtType = type; }
    int getCurShapeType() const;
    bool hasShape() const;
    bool hasCrossLine() const;
    QRegion shapeRegion(ZxShape* s, bool labelOnly) const;
    void updateShape(ZxShape* s, bool);
    void setScaleAndOffset(double scale, QPointF offset);
    void _movePts(ZxShape* s, const QPointF& d);
    void _moveLabelPts(ZxShape* s, const QPointF& d);

    // Mouse editing, positions in image pixels.
    void mousePress(QMouseEvent* e, const QPointF& pt);
    void mouseMove(const QPointF& pt);
    void mouseRelease(QMouseEvent* e, const QPointF& pt);
    // Opens the property dialog of the shape under pt; true when it did.
    bool mouseDoubleClick(QMouseEvent* e, const QPointF& pt);
    void setMeasureCursor(const QPointF& pt);
    int getCursor(ZxShape* s, const QPointF& pt) const;
    void _setPt(ZxShape* s, int i, const QPointF& pt);
    void _resize(ZxShape* s, int handle, const QPointF& pt);
    bool appendShape(ZxShape* s);
    ZxShape* shapeAt(const QPointF& pt) const;
    bool isMoved(const QPointF& pt) const;
    bool isResized(const QPointF& pt) const;
    bool isLabelMoved(const QPointF& pt) const;

    // The primitives the undo commands call: they change a shape or the
    // list, tell it, and record nothing.
    void _addShape(ZxShape* s, int index);
    void _addAllShapes(const QList<ZxShape*>& list);
    void _rmShape(ZxShape* s);
    void _rmShape(QList<int> indexes);
    void _rmAllShapes();
    void _setVisible(ZxShape* s, const bool& v);
    void _setLock(ZxShape* s, const bool& v);
    void _setName(ZxShape* s, const QString& n);
    void _setColor(ZxShape* s, const QColor& c);
    void _setWidth(ZxShape* s, const int& w);
    void _setStyle(ZxShape* s, const ePenStyle& st);
    void _setText(ZxShape* s, const QString& t);
    void _setPts(ZxShape* s, const QList<QPointF>& pts);
    void _setLabelDiff(ZxShape* s, const QPointF& d);
    void _setShowLabel(ZxShape* s, const tagShapeLabel& shown);

    // A command names the shape (while it lives) or no longer does; a shape
    // in no list and named by no command is freed.
    void holdShape(ZxShape* s);
    void releaseShape(ZxShape* s);

  signals:
    void postMeasureMsg(eMMsg msg, int value1 = -1, int value2 = -1);
    void postProfileMsg(QPointF startPt = QPointF(), QPointF endPt = QPointF());
    void calibrationLengthChanged(double length);

  private:
    // Makes the shape current (the fixed step every operation uses).
    void makeCurrent(ZxShape* s);
    void makeLastCurrent();
    void finishDrawing();
    void freeIfUnowned(ZxShape* s);
    void dropShapes(const QList<ZxShape*>& shapes);
    void pressSelect(QMouseEvent* e, const QPointF& pt);
    void pressDraw(QMouseEvent* e, const QPointF& pt);
    void pressRight(const QPointF& pt);
    void startShape(eShapeType type, const QPointF& pt);
    void finishText();
    void pushPtsOfSelection();
    // The shapes that drags and nudges move: selected, unlocked and visible.
    QList<ZxShape*> movableShapes() const;

    ZxShape* m_calibShape = nullptr;
    ZxShape* m_drawing = nullptr;
    eMMode m_mode = ModeSelect;
    int m_ptCount = 0;
    QPointF m_movePt;
    QPointF m_labelPt;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_labelMoving = false;
    bool m_ptsChanged = false;
    bool m_labelChanged = false;
    int m_handle = -1;
    eEndPtType m_endPtType = EndPtNone;
    QHash<ZxShape*, int> m_holds;
    int m_updateAllCount = 0;
};
