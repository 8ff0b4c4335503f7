/*
 * Keeps the ordered list of shapes, the current shape and the undo stack, and reports changes
 * through postMeasureMsg. Setters such as setColor push a command when the value differs, while
 * the methods with a leading underscore change a shape or the list at once and leave no undo step.
 * A shape may be shared by the list and the holders counted in m_holds; freeIfUnowned deletes it
 * once neither has it. The calibration line stands outside both list and undo stack. Operations
 * such as addShape and rmShape call cancelDrawing first, so that no half-drawn shape is caught up
 * in them.
 */
#include "measure/measure_manager.h"

#include <QPainter>
#include <QUndoStack>
#include <cmath>

#include "measure/measure_commands.h"
#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"

namespace {

bool isZero(const QPointF& p) {
    return p.x() == 0 && p.y() == 0;
}

bool samePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

// Only a focused, visible and unlocked shape can be moved.
bool isMovable(const ZxShape* s) {
    return s && s->m_focus && !s->m_lock && s->m_visible;
}

bool drawsProfile(const ZxShape* s) {
    return s &&
           (s->m_type == HLine || s->m_type == VLine || s->m_type == ArbLine || s->m_type == Arrow);
}

// Units per image pixel for the resolution and unit measures use now.
double unitsPerPixel() {
    const double resolution = measureEnv().getResolution();
    return resolution > 0 ? px2UnitRatio(resolution, measureEnv().getUnit()) : 1.0;
}

}  // namespace

ZxMeasureManager::ZxMeasureManager(QObject* parent)
    : QObject(parent), m_undoStack(new QUndoStack(this)) {}

ZxMeasureManager::~ZxMeasureManager() {
    // Nothing is told while the view goes.
    blockSignals(true);
    // The commands go first: they free the shapes only they held.
    delete m_undoStack;
    // freeIfUnowned passes over shapes still in m_shapes, so those have outlived the commands, and
    // the loop below deletes each one once.
    m_undoStack = nullptr;
    while (!m_shapes.isEmpty()) delete m_shapes.takeLast();
    delete m_calibShape;
}

// The first hold creates the entry at 0 and raises it to 1. Each hold needs its own releaseShape:
// after two holds, the first release frees nothing.
void ZxMeasureManager::holdShape(ZxShape* s) {
    if (s) ++m_holds[s];
}

void ZxMeasureManager::releaseShape(ZxShape* s) {
    const auto hold = m_holds.find(s);
    if (!s || hold == m_holds.end()) return;
    if (--hold.value() > 0) return;
    // The entry has to go before the next call, because freeIfUnowned leaves alone whatever
    // m_holds still contains.
    m_holds.erase(hold);
    freeIfUnowned(s);
}

// Deletes the shape only when no hold, no place in the list and no role as calibration line is
// left, so it can be called on a shape that is still in use.
void ZxMeasureManager::freeIfUnowned(ZxShape* s) {
    if (!s || m_holds.contains(s) || m_shapes.contains(s) || s == m_calibShape) return;
    // Neither pointer owns the shape, so both are cleared rather than left pointing at freed
    // memory.
    if (m_curShape == s) m_curShape = nullptr;
    if (m_drawing == s) m_drawing = nullptr;
    delete s;
}

void ZxMeasureManager::dropShapes(const QList<ZxShape*>& shapes) {
    for (ZxShape* s : shapes) freeIfUnowned(s);
}

void ZxMeasureManager::makeCurrent(ZxShape* s) {
    // Naming the current shape again changes nothing, not even the focus of other shapes. Null is
    // let through: it clears the focus and is reported each time.
    if (s && s == m_curShape) return;
    clearFocus();
    m_curShape = s;
    if (s) s->m_focus = true;
    emit postMeasureMsg(MsgCurrentChanged);
}

void ZxMeasureManager::makeLastCurrent() {
    makeCurrent(m_shapes.isEmpty() ? nullptr : m_shapes.last());
}

// Clears the marks on the shapes but not m_curShape, so there can be a current shape without
// focus.
void ZxMeasureManager::clearFocus() {
    for (ZxShape* s : qAsConst(m_shapes))
        if (s) s->m_focus = false;
    if (m_calibShape) m_calibShape->m_focus = false;
}

QList<ZxShape*> ZxMeasureManager::movableShapes() const {
    QList<ZxShape*> shapes;
    for (ZxShape* s : m_shapes)
        if (isMovable(s)) shapes.append(s);
    return shapes;
}

// --- drawing state --------------------------------------------------------

void ZxMeasureManager::finishDrawing() {
    // Resets the drawing state only; the shape stays in the list as a finished one.
    m_drawing = nullptr;
    m_createState = 0;
    m_ptCount = 0;
}

void ZxMeasureManager::cancelDrawing() {
    // State 1 means a shape is being drawn. In any other state the call does nothing, so
    // operations can start with it unconditionally.
    if (m_createState != 1) return;
    ZxShape* s = m_drawing;
    // The state is reset first, so a cancelDrawing reached again from the calls below returns at
    // once.
    finishDrawing();
    if (!s) return;
    holdShape(s);  // alive until it has left the list
    // The shape's own entry is the last one; it goes without a redo entry.
    const int top = m_undoStack->index() - 1;
    // index() is the position of the next redo, so the command done last is one below it; on an
    // empty stack that is -1.
    const auto* entry =
        top >= 0 ? dynamic_cast<const AddShapeCommand*>(m_undoStack->command(top)) : nullptr;
    // An entry for some other shape is left on the stack.
    if (entry && entry->shape() == s) {
        const_cast<AddShapeCommand*>(entry)->setObsolete(true);
        m_undoStack->undo();  // drops the obsolete entry
    }
    // undo() deletes an obsolete command without running its undo step, so the shape is still
    // listed and is taken out here.
    if (m_shapes.contains(s)) _rmShape(s);
    // Gives back the hold taken above, which frees the shape unless something else still holds it.
    releaseShape(s);
}

void ZxMeasureManager::undo() {
    // While a shape is being drawn, undo only discards that shape and leaves the step before it
    // alone.
    if (m_createState == 1 && m_drawing) {
        cancelDrawing();
        return;
    }
    m_undoStack->undo();
}

void ZxMeasureManager::redo() {
    cancelDrawing();
    m_undoStack->redo();
}

// --- operations -------------------------------------------------------------

void ZxMeasureManager::setMeasureMode(eMMode mode) {
    cancelDrawing();
    m_mode = mode;
    m_ptCount = 0;
    // Modes 23 and 24 begin in state 2, which cancelDrawing does not act on.
    m_createState = (mode == 23 || mode == 24) ? 2 : 0;
    if (mode == ModeSelect) emit postMeasureMsg(MsgSelectTool);
}

void ZxMeasureManager::move(eDirection direction, int step) {
    QPointF d;
    switch (direction) {
        case DirLeft:
            d = QPointF(-step, 0);
            break;
        case DirRight:
            d = QPointF(step, 0);
            break;
        case DirUp:
            d = QPointF(0, -step);
            break;
        case DirDown:
            d = QPointF(0, step);
            break;
        default:
            return;
    }
    cancelDrawing();
    bool opened = false;
    for (ZxShape* s : movableShapes()) {
        // Opened at the first shape that can move, so a move without one leaves no empty undo
        // step. Several shapes moved together are undone together.
        if (!opened) m_undoStack->beginMacro(QStringLiteral("update pts"));
        opened = true;
        // Called while m_pts still holds the old place. The shape is then moved directly, and
        // setPts pushes the points it ended up with.
        s->backupPts();
        s->moveDiff(d);
        emit postMeasureMsg(MsgUpdate);
        setPts(s, s->m_pts);
    }
    if (opened) m_undoStack->endMacro();
}

void ZxMeasureManager::addExifShapes(const QList<ZxShape*>& list) {
    if (list.isEmpty()) return;
    cancelDrawing();
    // The new list goes in before the old shapes are freed, because freeIfUnowned spares what is
    // in m_shapes. The swap makes no undo step, and an old shape with a hold lives on.
    const QList<ZxShape*> before = m_shapes;
    m_shapes = list;
    for (ZxShape* s : before)
        if (!list.contains(s)) freeIfUnowned(s);
    for (int i = 0; i < m_shapes.size(); ++i) emit postMeasureMsg(MsgItemAdded, i);
    makeLastCurrent();
}

void ZxMeasureManager::setCurShape(ZxShape* shape) {
    cancelDrawing();
    makeCurrent(shape);
}

void ZxMeasureManager::rmShape() {
    cancelDrawing();
    QList<ZxShape*> shapes;
    QList<int> indexes;
    // Shapes and indexes are gathered side by side in rising order: focus on rows 1 and 3 gives
    // {1, 3}. The index form of _rmShape relies on that order.
    for (int i = 0; i < m_shapes.size(); ++i) {
        if (!m_shapes[i]->m_focus) continue;
        shapes.append(m_shapes[i]);
        indexes.append(i);
    }
    // Nothing selected makes no undo step.
    if (shapes.isEmpty()) return;
    m_undoStack->push(new RemoveShapeCommand(this, shapes, indexes));
}

void ZxMeasureManager::rmAllObjects() {
    finishDrawing();
    m_curShape = nullptr;
    delete m_calibShape;
    m_calibShape = nullptr;
    // The list is copied and emptied first, as dropShapes would free nothing that m_shapes still
    // contains. No undo step is made.
    const QList<ZxShape*> shapes = m_shapes;
    m_shapes.clear();
    // Shapes a command still names go with that command.
    dropShapes(shapes);
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::rmAllShapes() {
    cancelDrawing();
    if (m_shapes.isEmpty()) return;
    m_undoStack->push(new RemoveAllShapesCommand(this, m_shapes));
}

void ZxMeasureManager::reSetMMager() {
    // The removal is pushed as a command and the stack is then cleared, so it can no longer be
    // undone.
    rmAllShapes();
    m_undoStack->clear();
}

int ZxMeasureManager::indexOf(ZxShape* shape) const {
    return m_shapes.indexOf(shape);
}

void ZxMeasureManager::updateShapeWithInfo(const tagShapeItem& item) {
    cancelDrawing();
    if (item.index < 0 || item.index >= m_shapes.size()) return;
    ZxShape* s = m_shapes[item.index];
    // Taken before anything is changed: the points are compared with it further down to see which
    // ones the user edited.
    const tagShapeItem old = getInfo(item.index);
    makeCurrent(s);
    // Gathers the changed fields into one step, so a single undo takes back the whole edit.
    m_undoStack->beginMacro(QStringLiteral("update info"));
    if (item.visible != s->m_visible)
        m_undoStack->push(new SetVisibleCommand(this, s, item.visible));
    if (item.lock != s->m_lock) m_undoStack->push(new SetLockCommand(this, s, item.lock));
    setName(s, item.name);
    if (item.showLabel != s->m_showLabel)
        m_undoStack->push(new SetShowLabelCommand(this, s, item.showLabel));
    if (item.penWidth != s->m_penWidth)
        m_undoStack->push(new SetWidthCommand(this, s, item.penWidth));
    setColor(s, item.color);
    if (item.penStyle != s->m_penStyle)
        m_undoStack->push(new SetStyleCommand(this, s, static_cast<ePenStyle>(item.penStyle)));
    setText(s, item.text);
    s->backupPts();
    // Item points are in the current unit and shape points in pixels, hence the divisions: at 0.25
    // units per pixel, a start of 10 is pixel 40.
    const double r = unitsPerPixel();
    // Only what the edit changed: a new start keeps the end where it was,
    // and the old centre does not pull the shape back.
    if (!isZero(item.start) && !isZero(item.end)) {
        if (!samePoint(item.start, old.start)) _setPt(s, 0, item.start / r);
        if (!samePoint(item.end, old.end)) _setPt(s, 1, item.end / r);
    }
    if (!isZero(item.center) && !samePoint(item.center, old.center)) {
        // The centre is read after start and end were applied, so the distance is measured from
        // where the shape lies now.
        s->moveDiff(item.center / r - s->getCenterPt());
        emit postMeasureMsg(MsgUpdate);
    }
    // The points were changed directly above; pushing them here makes them part of the macro.
    setPts(s, s->m_pts);
    m_undoStack->endMacro();
}

void ZxMeasureManager::updateProfile() {
    if (drawsProfile(m_curShape))
        emit postProfileMsg(m_curShape->getStartPt(), m_curShape->getEndPt());
    else
        emit postProfileMsg(QPointF(0, 0), QPointF(0, 0));
}

void ZxMeasureManager::paint(QPainter& painter) {
    if (m_calibShape) {
        m_calibShape->paintShape(painter);
        // The length is told on each paint, changed or not. The line is painted first, so the
        // shapes lie over it.
        emit calibrationLengthChanged(m_calibShape->getLength());
    }
    for (ZxShape* s : qAsConst(m_shapes)) s->paintShape(painter);
}

void ZxMeasureManager::choseShape(const int& row, const bool& add) {
    cancelDrawing();
    if (!add) clearFocus();
    // A row outside the list stands for the current shape. With add set, the shapes already
    // focused keep their focus.
    ZxShape* s = row >= 0 && row < m_shapes.size() ? m_shapes[row] : m_curShape;
    if (s) {
        m_curShape = s;
        s->m_focus = true;
    }
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::choseShape(const int& first, const int& last) {
    cancelDrawing();
    clearFocus();
    // A negative end only clears the focus.
    if (first < 0 || last < 0) return;
    for (int row = qMin(first, last); row <= qMax(first, last); ++row) {
        // With four shapes and a range of 0 to 6, rows 0 to 3 get the focus, row 4 stands for the
        // current shape, and the loop ends there.
        ZxShape* s = row < m_shapes.size() ? m_shapes[row] : m_curShape;
        if (s) s->m_focus = true;
        // Past the list every further row names the current shape again.
        if (row >= m_shapes.size()) break;
    }
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::choseShape(ZxShape* shape, const bool& add) {
    cancelDrawing();
    if (!add) clearFocus();
    if (shape) {
        m_curShape = shape;
        shape->m_focus = true;
    }
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::updateAll() {
    ++m_updateAllCount;
    emit postMeasureMsg(MsgUpdate, 0);
}

void ZxMeasureManager::hFlip() {
    // Flips act on the shapes directly and leave no undo step. The calibration line is not in the
    // list and needs its own call.
    for (ZxShape* s : qAsConst(m_shapes)) s->hFlip();
    if (m_calibShape) m_calibShape->hFlip();
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::vFlip() {
    for (ZxShape* s : qAsConst(m_shapes)) s->vFlip();
    if (m_calibShape) m_calibShape->vFlip();
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::setScaleBar(float length, eUnit unit) {
    cancelDrawing();
    std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(ScaleBar);
    auto* bar = dynamic_cast<ZxScaleBar*>(shape.get());
    if (!bar) return;
    const double resolution = measureEnv().getResolution();
    // The ratio is for the unit passed in, which may differ from the one measures are shown in. A
    // length of 100 at 0.5 units per pixel makes a bar of 200 pixels.
    const double ratio = resolution > 0 ? px2UnitRatio(resolution, unit) : 1.0;
    bar->m_length = length / ratio;
    bar->setPt(0, QPointF(ZxShape::m_fW * 0.5, ZxShape::m_fH * 0.5));
    // Ownership passes to the command here; on the early return above, the unique_ptr frees the
    // shape.
    m_undoStack->push(new AddShapeCommand(this, shape.release()));
}

void ZxMeasureManager::enableCalibration(bool on) {
    cancelDrawing();
    // Cleared before the delete, so m_curShape does not point at a freed line. Switching on twice
    // simply starts with a new line.
    if (m_curShape == m_calibShape) m_curShape = nullptr;
    delete m_calibShape;
    m_calibShape = nullptr;
    if (!on) {
        clearFocus();
        m_curShape = nullptr;
        emit postMeasureMsg(MsgCurrentChanged);
        return;
    }
    m_calibShape = ZxShapeFactory::createShape(CalibrationLine).release();
    const double width = measureEnv().visibleImageWidth().value_or(ZxShape::m_fW);
    const QPointF c = measureEnv().visibleImageCentre().value_or(
        QPointF(ZxShape::m_fW * 0.5, ZxShape::m_fH * 0.5));
    // Half the line's length, cut to whole pixels: a visible width of 1000 gives 300, so the line
    // spans 600 around the centre.
    const int h = static_cast<int>(width * 0.3);
    m_calibShape->setPt(0, QPointF(c.x() - h, c.y()));
    m_calibShape->setPt(1, QPointF(c.x() + h, c.y()));
    makeCurrent(m_calibShape);
}

void ZxMeasureManager::getShapeList(QList<ZxShape*>& out) const {
    // The copies put in below belong to the caller. Pointers already in the list are dropped, not
    // deleted.
    out.clear();
    for (const ZxShape* s : m_shapes) {
        if (s == m_drawing) continue;  // an unfinished shape is no measurement
        if (ZxShape* copy = copyShape(*s)) out.append(copy);
    }
}

void ZxMeasureManager::getShapeItemList(QList<tagShapeItem>& out) const {
    out.clear();
    // A shape still being drawn is included, unlike in getShapeList, so positions here match those
    // in m_shapes.
    for (int i = 0; i < m_shapes.size(); ++i) out.append(getInfo(i));
}

tagShapeItem ZxMeasureManager::getInfo(int index) const {
    tagShapeItem item;
    if (index >= 0 && index < m_shapes.size()) m_shapes[index]->getInfo(index, &item);
    return item;
}

void ZxMeasureManager::addShape(ZxShape* shape) {
    if (!shape) return;
    cancelDrawing();
    m_undoStack->push(new AddShapeCommand(this, shape));
}

void ZxMeasureManager::setVisible(ZxShape* s, const bool& v) {
    // A value equal to the present one pushes nothing, which keeps empty steps off the undo stack.
    // The setters down to setColor work the same way.
    if (s && v != s->m_visible) m_undoStack->push(new SetVisibleCommand(this, s, v));
}

void ZxMeasureManager::setLock(ZxShape* s, const bool& v) {
    if (s && v != s->m_lock) m_undoStack->push(new SetLockCommand(this, s, v));
}

void ZxMeasureManager::setWidth(ZxShape* s, const int& w) {
    if (s && w != s->m_penWidth) m_undoStack->push(new SetWidthCommand(this, s, w));
}

void ZxMeasureManager::setStyle(ZxShape* s, const ePenStyle& st) {
    if (s && st != s->m_penStyle) m_undoStack->push(new SetStyleCommand(this, s, st));
}

void ZxMeasureManager::setName(ZxShape* s, const QString& n) {
    if (s && n != s->m_name) m_undoStack->push(new SetNameCommand(this, s, n));
}

void ZxMeasureManager::setText(ZxShape* s, const QString& t) {
    if (s && t != s->getText()) m_undoStack->push(new SetTextCommand(this, s, t));
}

void ZxMeasureManager::setColor(ZxShape* s, const QColor& c) {
    if (s && c != s->m_color) m_undoStack->push(new SetColorCommand(this, s, c));
}

void ZxMeasureManager::setPts(ZxShape* s, const QList<QPointF>& pts) {
    // Not compared with the present points: move and updateShapeWithInfo change the shape first
    // and pass its own m_pts, so a comparison would find no change and drop the step.
    if (s) m_undoStack->push(new SetPtsCommand(this, s, pts));
}

void ZxMeasureManager::setLabelDiff(ZxShape* s, const QPointF& d) {
    if (s) m_undoStack->push(new SetLabelDiffCommand(this, s, d));
}

int ZxMeasureManager::getCurShapeType() const {
    return m_curShape ? m_curShape->m_type : 0;
}

bool ZxMeasureManager::hasShape() const {
    for (const ZxShape* s : m_shapes)
        if (s->m_type != CalibrationLine && s->m_type != CrossHLine && s->m_type != CrossVLine)
            return true;
    return false;
}

bool ZxMeasureManager::hasCrossLine() const {
    for (const ZxShape* s : m_shapes)
        if (s->m_type == CrossHLine || s->m_type == CrossVLine) return true;
    return false;
}

QRegion ZxMeasureManager::shapeRegion(ZxShape* s, bool labelOnly) const {
    if (!s) return QRegion();
    QRegion region;
    // labelOnly leaves out only the body; the label and the resize handles are always part of the
    // region.
    if (!labelOnly) region = s->getUpdateRegion(5);
    region += s->getLabelUpdateRect().toAlignedRect();
    for (const QRectF& handle : s->getResizeRects())
        region += handle.adjusted(-1, -1, 1, 1).toAlignedRect();
    return region;
}

void ZxMeasureManager::updateShape(ZxShape* s, bool) {
    if (s) emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::setScaleAndOffset(double scale, QPointF offset) {
    // The calibration line is not in m_shapes, so it is scaled separately to stay in line with the
    // shapes.
    if (m_calibShape) m_calibShape->setScaleAndOffset(scale, offset);
    for (ZxShape* s : qAsConst(m_shapes)) s->setScaleAndOffset(scale, offset);
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_movePts(ZxShape* s, const QPointF& d) {
    if (!s) return;
    s->moveDiff(d);
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_moveLabelPts(ZxShape* s, const QPointF& d) {
    if (!s) return;
    // Adds to the label's offset, where _setLabelDiff replaces it.
    s->m_labelDiff += d;
    s->adjustLabel();
    emit postMeasureMsg(MsgUpdate);
}

// --- primitives -------------------------------------------------------------

void ZxMeasureManager::_addShape(ZxShape* s, int index) {
    if (!s) return;
    // Only a null name is filled in; an empty but non-null one is kept, as is the name of a shape
    // that comes back.
    if (s->m_name.isNull()) {
        const QString abbreviation = typeToShortString(s->m_type);
        // Counts the listed shapes with the same abbreviation, the new one not yet among them: two
        // already there make it number 3.
        int n = 1;
        for (const ZxShape* other : qAsConst(m_shapes))
            if (typeToShortString(other->m_type) == abbreviation) ++n;
        s->m_name = QString("%1%2").arg(abbreviation).arg(n);
    }
    if (index < 0 || index >= m_shapes.size()) {
        m_shapes.append(s);
        // The message below must carry the row the shape really got, not the out-of-range index
        // that asked for appending.
        index = m_shapes.size() - 1;
    } else {
        m_shapes.insert(index, s);
    }
    makeCurrent(s);
    emit postMeasureMsg(MsgItemAdded, index);
}

void ZxMeasureManager::_addAllShapes(const QList<ZxShape*>& list) {
    if (list.isEmpty()) return;
    // Replaces the list without freeing what was in it, so shapes listed before must have another
    // owner.
    m_shapes = list;
    for (int i = 0; i < m_shapes.size(); ++i) emit postMeasureMsg(MsgItemAdded, i);
    makeLastCurrent();
}

void ZxMeasureManager::_rmShape(ZxShape* s) {
    // Takes the shape out of the list without deleting it; freeing is left to releaseShape and
    // dropShapes.
    if (!s) return;
    if (s == m_drawing) finishDrawing();
    const int index = m_shapes.indexOf(s);
    if (index >= 0) m_shapes.removeAt(index);
    emit postMeasureMsg(MsgItemRemoved, index);
    makeLastCurrent();
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_rmShape(QList<int> indexes) {
    if (indexes.isEmpty()) return;
    // Runs from the end, so with rising indexes each removal leaves the earlier ones right: for
    // {1, 3}, row 3 goes first and 1 still names the same shape. Each message carries the row as
    // it stood at that moment.
    for (int i = indexes.size() - 1; i >= 0; --i) {
        const int index = indexes[i];
        if (index < 0 || index >= m_shapes.size()) continue;
        if (m_shapes[index] == m_drawing) finishDrawing();
        m_shapes.removeAt(index);
        emit postMeasureMsg(MsgItemRemoved, index);
    }
    makeLastCurrent();
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_rmAllShapes() {
    // Has to come before the list is emptied, because clearFocus finds the shapes through
    // m_shapes.
    clearFocus();
    if (m_drawing) finishDrawing();
    m_shapes.clear();
    m_curShape = nullptr;
    emit postMeasureMsg(MsgCurrentChanged);
    // Here -1 stands for all rows, in keeping with the table, where removing a negative row
    // removes every row.
    emit postMeasureMsg(MsgItemRemoved, -1);
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setVisible(ZxShape* s, const bool& v) {
    if (!s) return;
    s->m_visible = v;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setLock(ZxShape* s, const bool& v) {
    if (!s) return;
    s->m_lock = v;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setName(ZxShape* s, const QString& n) {
    if (!s) return;
    s->m_name = n;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setColor(ZxShape* s, const QColor& c) {
    if (!s) return;
    s->m_color = c;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setWidth(ZxShape* s, const int& w) {
    if (!s) return;
    s->m_penWidth = w;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setStyle(ZxShape* s, const ePenStyle& st) {
    // An unchanged style posts nothing, as with an unchanged text in _setText; the other setters
    // here post on each call.
    if (!s || st == s->m_penStyle) return;
    s->m_penStyle = st;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setText(ZxShape* s, const QString& t) {
    if (!s || t == s->getText()) return;
    s->setText(t);
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setPts(ZxShape* s, const QList<QPointF>& pts) {
    if (!s) return;
    // Assigned whole and the derived points rebuilt: the constrained
    // setPt of the line and parallel classes would not bring them back.
    s->m_pts = pts;
    s->updateExternShape();
    s->updateDistPts();
    if (isMovable(s)) s->m_regionDirty = true;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setLabelDiff(ZxShape* s, const QPointF& d) {
    if (!s) return;
    s->m_labelDiff = d;
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_setShowLabel(ZxShape* s, const tagShapeLabel& shown) {
    if (!s) return;
    s->m_showLabel = shown;
    // Which labels are shown affects the area the shape takes up, so the stored region is marked
    // as out of date.
    s->m_regionDirty = true;
    emit postMeasureMsg(MsgUpdate);
}
