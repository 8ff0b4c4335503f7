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
        emit postMeasureMsg(MsgItemRemoved, i);
    }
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
    return false;
}

void ZxMeasureManager::paint(QPainter& painter) {
    ++m_paintCount;
    for (const ZxPlacedShape& shape : m_shapes) paintPlacedShape(painter, shape, ZxShape::m_offset);
}
