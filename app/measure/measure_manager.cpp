#include "measure/measure_manager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

#include "measure/measure_vocabulary.h"
#include "measure/shape.h"

void paintPlacedShape(QPainter& painter, const ZxPlacedShape& shape, const QPointF& offset) {
    QColor colour = getDefColor(static_cast<eShapeType>(shape.type));
    if (!colour.isValid()) colour = Qt::yellow;
    const double half = kPlacedShapeSide / 2.0;
    const QPointF at = shape.position + offset;
    painter.fillRect(QRectF(at.x() - half, at.y() - half, kPlacedShapeSide, kPlacedShapeSide),
                     colour);
}

// Adding a shape, undone by removing it again.
class AddPlacedShape : public QUndoCommand {
  public:
    AddPlacedShape(ZxMeasureManager& manager, const ZxPlacedShape& shape)
        : m_manager(manager), m_shape(shape) {}
    void redo() override {
        m_manager.m_shapes.append(m_shape);
        emit m_manager.postMeasureMsg(MsgItemAdded, m_manager.m_shapes.size() - 1);
    }
    void undo() override {
        if (m_manager.m_shapes.isEmpty()) return;
        m_manager.m_shapes.removeLast();
        emit m_manager.postMeasureMsg(MsgItemRemoved, m_manager.m_shapes.size());
    }

  private:
    ZxMeasureManager& m_manager;
    ZxPlacedShape m_shape;
};

// Removing every shape, undone by putting the list back.
class RemoveAllPlacedShapes : public QUndoCommand {
  public:
    RemoveAllPlacedShapes(ZxMeasureManager& manager, const QList<ZxPlacedShape>& shapes)
        : m_manager(manager), m_shapes(shapes) {}
    void redo() override {
        m_manager.m_shapes.clear();
        m_manager.m_curIndex = -1;
        emit m_manager.postMeasureMsg(MsgCurrentChanged);
        emit m_manager.postMeasureMsg(MsgItemRemoved, -1);
        emit m_manager.postMeasureMsg(MsgUpdate);
    }
    void undo() override {
        m_manager.m_shapes = m_shapes;
        for (int i = 0; i < m_shapes.size(); ++i) emit m_manager.postMeasureMsg(MsgItemAdded, i);
    }

  private:
    ZxMeasureManager& m_manager;
    QList<ZxPlacedShape> m_shapes;
};

ZxMeasureManager::ZxMeasureManager(QObject* parent)
    : QObject(parent), m_undoStack(new QUndoStack(this)) {}

void ZxMeasureManager::setMeasureMode(eMMode mode) {
    m_mode = mode;
    if (mode == ModeSelect) emit postMeasureMsg(MsgSelectTool);
}

void ZxMeasureManager::move(eDirection direction, int step) {
    QPointF offset;
    switch (direction) {
        case DirLeft:
            offset = QPointF(-step, 0);
            break;
        case DirRight:
            offset = QPointF(step, 0);
            break;
        case DirUp:
            offset = QPointF(0, -step);
            break;
        case DirDown:
            offset = QPointF(0, step);
            break;
        case DirNone:
            return;
    }
    bool moved = false;
    for (ZxPlacedShape& shape : m_shapes) {
        if (!shape.selected) continue;
        shape.position += offset;
        moved = true;
    }
    if (moved) emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::rmShape() {
    for (int i = m_shapes.size() - 1; i >= 0; --i) {
        if (!m_shapes[i].selected) continue;
        m_shapes.removeAt(i);
        if (m_curIndex >= m_shapes.size()) m_curIndex = -1;
        emit postMeasureMsg(MsgItemRemoved, i);
    }
}

void ZxMeasureManager::rmAllShapes() {
    if (m_shapes.isEmpty()) return;
    m_undoStack->push(new RemoveAllPlacedShapes(*this, m_shapes));
}

void ZxMeasureManager::addExifShapes(const QList<ZxPlacedShape>& shapes) {
    if (shapes.isEmpty()) return;
    m_shapes = shapes;
    for (int i = 0; i < m_shapes.size(); ++i) emit postMeasureMsg(MsgItemAdded, i);
    m_curIndex = m_shapes.size() - 1;
}

tagShapeItem ZxMeasureManager::shapeItem(int index) const {
    tagShapeItem item;
    if (index < 0 || index >= m_shapes.size()) return item;
    const ZxPlacedShape& shape = m_shapes[index];
    item.index = index;
    item.type = shape.type;
    item.name = shape.name;
    item.visible = shape.visible;
    item.lock = shape.locked;
    item.text = shape.text;
    item.center = shape.position;
    if (shape.type == ScaleBar) item.length = shape.length;
    return item;
}

void ZxMeasureManager::getShapeItemList(QList<tagShapeItem>& out) const {
    out.clear();
    for (int i = 0; i < m_shapes.size(); ++i) out.append(shapeItem(i));
}

void ZxMeasureManager::updateShapeWithInfo(const tagShapeItem& item) {
    if (item.index < 0 || item.index >= m_shapes.size()) return;
    ZxPlacedShape& shape = m_shapes[item.index];
    shape.name = item.name;
    shape.text = item.text;
    shape.visible = item.visible;
    shape.locked = item.lock;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::choseShape(const int& row, const bool& add) {
    if (!add)
        for (ZxPlacedShape& shape : m_shapes) shape.selected = false;
    if (row >= 0 && row < m_shapes.size()) m_curIndex = row;
    if (m_curIndex >= 0) m_shapes[m_curIndex].selected = true;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::choseShape(const int& first, const int& last) {
    for (ZxPlacedShape& shape : m_shapes) shape.selected = false;
    if (first < 0 || last < 0) return;
    for (int row = qMin(first, last); row <= qMax(first, last); ++row) {
        const int index = row < m_shapes.size() ? row : m_curIndex;
        if (index >= 0) m_shapes[index].selected = true;
    }
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::updateAll() {
    ++m_updateAllCount;
    emit postMeasureMsg(MsgUpdate, 0);
}

void ZxMeasureManager::setScaleBar(float length, eUnit unit) {
    ZxPlacedShape bar;
    bar.type = ScaleBar;
    bar.length = length;
    bar.unit = unit;
    addShape(bar);
}

void ZxMeasureManager::addShape(const ZxPlacedShape& shape) {
    m_undoStack->push(new AddPlacedShape(*this, shape));
}

void ZxMeasureManager::reSetMMager() {
    m_curShape = nullptr;
    m_curIndex = -1;
    m_shapes.clear();
    m_undoStack->clear();
}

void ZxMeasureManager::setCurShape(ZxShape* shape) {
    m_curShape = shape;
    emit postMeasureMsg(MsgCurrentChanged);
}

void ZxMeasureManager::record(ZxManagerCall::Kind kind, const QPointF& p, QMouseEvent* event) {
    m_calls.append({kind, p, event ? event->button() : Qt::NoButton});
}

void ZxMeasureManager::mousePress(QMouseEvent* event, const QPointF& p) {
    record(ZxManagerCall::Press, p, event);
}

void ZxMeasureManager::mouseMove(const QPointF& p) {
    record(ZxManagerCall::Move, p, nullptr);
}

void ZxMeasureManager::mouseRelease(QMouseEvent* event, const QPointF& p) {
    record(ZxManagerCall::Release, p, event);
}

bool ZxMeasureManager::mouseDoubleClick(QMouseEvent* event, const QPointF& p) {
    record(ZxManagerCall::DoubleClick, p, event);
    // A double click finishes a polygon or curve placed point by point.
    if (m_drawState != 1) return false;
    m_drawState = 0;
    return true;
}

void ZxMeasureManager::paint(QPainter& painter) {
    ++m_paintCount;
    for (const ZxPlacedShape& shape : m_shapes) paintPlacedShape(painter, shape, ZxShape::m_offset);
}
