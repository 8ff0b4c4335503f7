/*
 * Carries out the undo steps by passing stored shapes and values to the manager's underscore
 * methods. Constructors only record; QUndoStack calls redo() when a command is pushed, and that
 * call makes the change the first time. The list commands keep shapes, and indexes where needed,
 * while the value commands share undo() and redo() from SetValueCommand and differ in where the
 * old value is read and which primitive apply() calls. The manager has to outlive its commands,
 * because their destructor calls it.
 */
#include "measure/measure_commands.h"

#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"

ZxCommand::ZxCommand(ZxMeasureManager* manager, ZxShape* shape, QUndoCommand* parent)
    : QUndoCommand(parent), m_manager(manager), m_shape(shape) {
    m_manager->holdShape(m_shape);
}

ZxCommand::ZxCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes, QUndoCommand* parent)
    : QUndoCommand(parent), m_manager(manager), m_shapeList(std::move(shapes)) {
    // Walks the member, since the parameter has been moved from.
    for (ZxShape* s : m_shapeList) m_manager->holdShape(s);
}

// Balances the constructors with one release per hold, so m_shape and m_shapeList must not change
// in between. A command built from a list passes a null m_shape here.
ZxCommand::~ZxCommand() {
    m_manager->releaseShape(m_shape);
    for (ZxShape* s : m_shapeList) m_manager->releaseShape(s);
}

AddShapeCommand::AddShapeCommand(ZxMeasureManager* manager, ZxShape* shape)
    : ZxCommand(manager, shape) {}

void AddShapeCommand::undo() {
    m_manager->_rmShape(m_shape);
}

// Passes -1 for the index, as this command remembers no position.
void AddShapeCommand::redo() {
    m_manager->_addShape(m_shape, -1);
}

RemoveShapeCommand::RemoveShapeCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes,
                                       QList<int> indexes)
    : ZxCommand(manager, std::move(shapes)), m_indexes(std::move(indexes)) {}

// Goes through the pairs in order, which suits ascending indexes: with B and D taken from A B C D
// E, putting B at 1 and then D at 3 restores the list, while D first would find only A C E.
// Entries without a partner in the other list are skipped.
void RemoveShapeCommand::undo() {
    for (int i = 0; i < m_shapeList.size() && i < m_indexes.size(); ++i)
        m_manager->_addShape(m_shapeList[i], m_indexes[i]);
}

// Removes by index and not by shape, so the list must stand as it did when the indexes were taken;
// running commands in stack order keeps that true.
void RemoveShapeCommand::redo() {
    m_manager->_rmShape(m_indexes);
}

AddAllShapesCommand::AddAllShapesCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes)
    : ZxCommand(manager, std::move(shapes)) {}

void AddAllShapesCommand::undo() {
    m_manager->_rmAllShapes();
}

void AddAllShapesCommand::redo() {
    for (ZxShape* s : m_shapeList) m_manager->_addShape(s, -1);
}

RemoveAllShapesCommand::RemoveAllShapesCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes)
    : ZxCommand(manager, std::move(shapes)) {}

// _rmAllShapes is told no shapes, so the list saved at construction is what brings them back.
void RemoveAllShapesCommand::undo() {
    m_manager->_addAllShapes(m_shapeList);
}

void RemoveAllShapesCommand::redo() {
    m_manager->_rmAllShapes();
}

// Like the other value commands, it has to be made before the shape changes, because the old value
// is read here. For a width going from 2 to 5, undo() applies 2 and redo() applies 5.
SetVisibleCommand::SetVisibleCommand(ZxMeasureManager* manager, ZxShape* shape, bool visible)
    : SetValueCommand(manager, shape, shape->m_visible, visible) {}

SetLockCommand::SetLockCommand(ZxMeasureManager* manager, ZxShape* shape, bool lock)
    : SetValueCommand(manager, shape, shape->m_lock, lock) {}

SetNameCommand::SetNameCommand(ZxMeasureManager* manager, ZxShape* shape, const QString& name)
    : SetValueCommand(manager, shape, shape->m_name, name) {}

SetColorCommand::SetColorCommand(ZxMeasureManager* manager, ZxShape* shape, const QColor& color)
    : SetValueCommand(manager, shape, shape->m_color, color) {}

SetWidthCommand::SetWidthCommand(ZxMeasureManager* manager, ZxShape* shape, int width)
    : SetValueCommand(manager, shape, shape->m_penWidth, width) {}

// The cast brings the stored style to the ePenStyle that the template keeps.
SetStyleCommand::SetStyleCommand(ZxMeasureManager* manager, ZxShape* shape, ePenStyle style)
    : SetValueCommand(manager, shape, static_cast<ePenStyle>(shape->m_penStyle), style) {}

SetTextCommand::SetTextCommand(ZxMeasureManager* manager, ZxShape* shape, const QString& text)
    : SetValueCommand(manager, shape, shape->getText(), text) {}

// Reads m_backupPts, so the backup must still hold the points from before the change when the
// command is made.
SetPtsCommand::SetPtsCommand(ZxMeasureManager* manager, ZxShape* shape, const QList<QPointF>& pts)
    : SetValueCommand(manager, shape, shape->m_backupPts, pts) {}

// The manager has a single m_labelDiffBak, not one per shape, so at this moment it must belong to
// this shape's drag.
SetLabelDiffCommand::SetLabelDiffCommand(ZxMeasureManager* manager, ZxShape* shape,
                                         const QPointF& diff)
    : SetValueCommand(manager, shape, manager->m_labelDiffBak, diff) {}

SetShowLabelCommand::SetShowLabelCommand(ZxMeasureManager* manager, ZxShape* shape,
                                         tagShapeLabel shown)
    : SetValueCommand(manager, shape, shape->m_showLabel, shown) {}

// Runs for both undo() and redo(), with the old or the new value. The apply() methods call the
// manager's primitives, since pushing another command from inside an undo step would disturb the
// stack.
void SetVisibleCommand::apply(const bool& value) {
    m_manager->_setVisible(m_shape, value);
}

void SetLockCommand::apply(const bool& value) {
    m_manager->_setLock(m_shape, value);
}

void SetNameCommand::apply(const QString& value) {
    m_manager->_setName(m_shape, value);
}

void SetColorCommand::apply(const QColor& value) {
    m_manager->_setColor(m_shape, value);
}

void SetWidthCommand::apply(const int& value) {
    m_manager->_setWidth(m_shape, value);
}

void SetStyleCommand::apply(const ePenStyle& value) {
    m_manager->_setStyle(m_shape, value);
}

void SetTextCommand::apply(const QString& value) {
    m_manager->_setText(m_shape, value);
}

// Sets the whole list of points, so one undo step reverts a move of several points.
void SetPtsCommand::apply(const QList<QPointF>& value) {
    m_manager->_setPts(m_shape, value);
}

void SetLabelDiffCommand::apply(const QPointF& value) {
    m_manager->_setLabelDiff(m_shape, value);
}

// Hands over the full set of bits, so undo() brings back a combination of items and not just one
// of them.
void SetShowLabelCommand::apply(const tagShapeLabel& value) {
    m_manager->_setShowLabel(m_shape, value);
}
