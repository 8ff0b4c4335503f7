#include "measure/measure_manager.h"

#include <algorithm>

ZxMeasureManager::ZxMeasureManager(QObject* parent) : QObject(parent) {}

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
    m_shapes.append(shape);
    emit postMeasureMsg(MsgItemAdded, m_shapes.size() - 1);
}
