// Mouse editing of the measurement manager: drawing a shape point by point,
// selecting (alone or with Control), moving the selection, resizing the
// current shape by a handle, dragging a label, the property dialog on a
// double click, the cursor, and ending a tool with the right button.
#include <QMouseEvent>
#include <QUndoStack>
#include <cmath>

#include "measure/dialog_runner.h"
#include "measure/info_dialog.h"
#include "measure/measure_commands.h"
#include "measure/measure_manager.h"
#include "measure/multi_keys.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"
#include "measure/text_edit_dialog.h"

namespace {

// The number of presses that finish a shape; 0 for the types without one.
int pointsToFinish(eShapeType type) {
    // The count includes the press that starts the shape. For an Angle, startShape leaves
    // m_ptCount at 1, the second press makes it 2, and the third makes it 3, which ends the
    // drawing in pressDraw.
    switch (type) {
        case Rect:
        case Ellipse:
        case HLine:
        case VLine:
        case ArbLine:
        case Arrow:
        case Circle:
        case Circle2Pt:
        case Text:
            return 2;
        case Angle:
        case Vertical:
        case Circle3Pt:
        case Annulus:
        case Arc:
            return 3;
        case Angle4Pt:
        case Parallel:
        case Vertical4Pt:
        case TwoCircles:
            return 4;
        case TwoCircles3Pt:
            return 6;
        case TwoParallels:
            return 8;
        // Point, Curve and Polygon need no count: pressDraw handles the first two before it asks,
        // and a polygon goes on until the right button ends it.
        default:
            return 0;
    }
}

// The type a drawing mode draws; -1 for the modes that draw nothing.
int typeOfMode(eMMode mode) {
    // The result is an int because -1 lies outside the shape types; test for it before casting
    // back to eShapeType, as pressDraw does.
    switch (mode) {
        case ModeRect:
            return Rect;
        case ModeEllipse:
            return Ellipse;
        case ModePolygon:
            return Polygon;
        case ModeCurve:
            return Curve;
        case ModeHLine:
            return HLine;
        case ModeVLine:
            return VLine;
        case ModeArbLine:
            return ArbLine;
        case ModeArrow:
            return Arrow;
        case ModePoint:
            return Point;
        case ModeAngle:
            return Angle;
        case ModeAngle4Pt:
            return Angle4Pt;
        case ModeParallel:
            return Parallel;
        case ModeTwoParallels:
            return TwoParallels;
        case ModeCircle:
            return Circle;
        case ModeCircle2Pt:
            return Circle2Pt;
        case ModeCircle3Pt:
            return Circle3Pt;
        case ModeAnnulus:
            return Annulus;
        case ModeTwoCircles:
            return TwoCircles;
        case ModeTwoCircles3Pt:
            return TwoCircles3Pt;
        case ModeArc:
            return Arc;
        case ModeText:
            return Text;
        case ModeVertical:
            return Vertical;
        case ModeVertical4Pt:
            return Vertical4Pt;
        default:
            return -1;
    }
}

// Accepts null, so callers can pass m_curShape or m_calibShape unchecked.
bool isMovable(const ZxShape* s) {
    return s && s->m_focus && !s->m_lock && s->m_visible;
}

// These types are spanned by two opposite corners, points 0 and 1, and are resized through the
// eight handles of _resize rather than point by point.
bool isBox(int type) {
    return type == Rect || type == Ellipse || type == Text;
}

// The types whose handle is the point it drags.
bool resizesByPoint(int type) {
    switch (type) {
        case Polygon:
        case HLine:
        case VLine:
        case ArbLine:
        case Arrow:
        case Angle:
        case Angle4Pt:
        case Parallel:
        case TwoParallels:
        case Vertical:
        case Vertical4Pt:
        case Circle:
        case Circle2Pt:
        case Circle3Pt:
        case Annulus:
        case TwoCircles:
        case TwoCircles3Pt:
        case Arc:
        case ScaleBar:
        case CalibrationLine:
            return true;
        // A type in neither this list nor isBox, such as Curve or Point, is left unchanged by a
        // handle drag in mouseMove.
        default:
            return false;
    }
}

bool drawsProfile(const ZxShape* s) {
    return s &&
           (s->m_type == HLine || s->m_type == VLine || s->m_type == ArbLine || s->m_type == Arrow);
}

}  // namespace

void ZxMeasureManager::_setPt(ZxShape* s, int i, const QPointF& pt) {
    if (!s) return;
    // An index past the end skips the comparison and goes straight to setPt; drawing relies on
    // this to bring in the next point. For an existing point, a position equal in both axes ends
    // here, so no update is told. A press exactly where the last mouse move put the point
    // therefore only advances m_ptCount in pressDraw.
    if (i >= 0 && i < s->m_pts.size()) {
        const QPointF old = s->m_pts[i];
        if (std::abs(old.x() - pt.x()) <= 1e-12 && std::abs(old.y() - pt.y()) <= 1e-12) return;
    }
    s->setPt(i, pt);
    s->adjustLabel();
    emit postMeasureMsg(MsgUpdate);
}

void ZxMeasureManager::_resize(ZxShape* s, int handle, const QPointF& pt) {
    if (!s) return;
    // Both corners are copied before any write, so the coordinate a handle must not touch keeps
    // its value from before this step.
    const QPointF p0 = s->getPt(0);
    const QPointF p1 = s->getPt(1);
    // Handles 0, 2, 5 and 7 are corners and change one x and one y; 1 and 6 change only an x, 3
    // and 4 only a y. With corners (10,10) and (50,40), dragging handle 2 to (5,60) gives (5,10)
    // and (50,60). The points are not swapped when a side is dragged past the opposite one, so a
    // handle keeps acting on the same point throughout the drag.
    switch (handle) {
        case 0:
            s->setPt(0, pt);
            break;
        case 1:
            s->setPt(0, QPointF(pt.x(), p0.y()));
            break;
        case 2:
            s->setPt(0, QPointF(pt.x(), p0.y()));
            s->setPt(1, QPointF(p1.x(), pt.y()));
            break;
        case 3:
            s->setPt(0, QPointF(p0.x(), pt.y()));
            break;
        case 4:
            s->setPt(1, QPointF(p1.x(), pt.y()));
            break;
        case 5:
            s->setPt(0, QPointF(p0.x(), pt.y()));
            s->setPt(1, QPointF(pt.x(), p1.y()));
            break;
        case 6:
            s->setPt(1, QPointF(pt.x(), p1.y()));
            break;
        case 7:
            s->setPt(1, pt);
            break;
        default:
            break;
    }
    s->adjustLabel();
    emit postMeasureMsg(MsgUpdate);
}

bool ZxMeasureManager::appendShape(ZxShape* s) {
    // False means the shape was not added to the selection, and pressSelect then makes it the only
    // candidate for makeCurrent. A null shape also takes that way, even while the multi-selection
    // bit is set.
    if (!s || !(g_iMulti & 1)) return false;
    // The calibration line is not in the list, so it gives -1 here; the current shape then stays
    // current and the message carries -1 as its row.
    const int i = m_shapes.indexOf(s);
    ZxShape* chosen = i >= 0 ? m_shapes[i] : m_curShape;
    if (chosen) {
        m_curShape = chosen;
        chosen->m_focus = true;
    }
    emit postMeasureMsg(MsgUpdate);
    emit postMeasureMsg(MsgItemToggled, i);
    return true;
}

ZxShape* ZxMeasureManager::shapeAt(const QPointF& pt) const {
    // The calibration line wins over every listed shape. After it the lowest index wins, and a
    // label counts as much as a body, so the label of shape 0 is hit before the body of shape 1
    // beneath it.
    if (m_calibShape && m_calibShape->isMoved(pt)) return m_calibShape;
    for (ZxShape* s : m_shapes)
        if (s->isMoved(pt) || s->isLabelMoved(pt)) return s;
    return nullptr;
}

bool ZxMeasureManager::isMoved(const QPointF& pt) const {
    // Labels do not count here, unlike in shapeAt, so a press on a label alone starts no move of
    // the points.
    if (m_calibShape && m_calibShape->isMoved(pt)) return true;
    for (ZxShape* s : m_shapes)
        if (s->isMoved(pt)) return true;
    return false;
}

bool ZxMeasureManager::isResized(const QPointF& pt) const {
    // Only the current shape offers handles; the other selected shapes cannot be resized.
    if (!m_curShape) return false;
    // The handles where the shape is now, not where it was last painted.
    m_curShape->getResizeRects();
    return m_curShape->isResized(pt);
}

bool ZxMeasureManager::isLabelMoved(const QPointF& pt) const {
    // Asks about all labels and serves the cursor; pressSelect asks the shape it hit instead,
    // since only that label may be dragged.
    for (ZxShape* s : m_shapes)
        if (s->isLabelMoved(pt)) return true;
    return false;
}

void ZxMeasureManager::mousePress(QMouseEvent* e, const QPointF& pt) {
    if (!e) return;
    if (e->button() == Qt::RightButton) {
        pressRight(pt);
        // Ignoring the event lets Qt pass the right press on to the parent widget after the tool
        // has handled it.
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    if (m_mode == ModeSelect) {
        e->accept();
        pressSelect(e, pt);
        return;
    }
    pressDraw(e, pt);
}

void ZxMeasureManager::pressSelect(QMouseEvent* /*e*/, const QPointF& pt) {
    // Handles are tested first, so a handle of the current shape can be grabbed even where another
    // shape lies under the mouse, and the selection stays as it is.
    if (m_curShape && isResized(pt)) {
        m_resizing = true;
        m_handle = m_curShape->getResizeHandleIndex(pt);
        m_curShape->backupPts();
        // All movable shapes are backed up although only one is resized, because the release
        // passes the points of each of them to setPts. By then m_pts already holds the dragged
        // positions.
        for (ZxShape* s : movableShapes()) s->backupPts();
    } else {
        ZxShape* hit = shapeAt(pt);
        // The selection must be settled before the backups below, as movableShapes goes by the
        // focus that is set here.
        if (!appendShape(hit)) makeCurrent(hit);
        if (hit) {
            // Only the label of the shape hit starts a label drag; that
            // shape is the current one now.
            if (hit != m_calibShape && hit->isLabelMoved(pt) && m_curShape == hit) {
                m_labelMoving = true;
                // The drag writes m_labelDiff directly, so the offset from before it has to be
                // kept aside.
                m_labelDiffBak = hit->m_labelDiff;
            }
            // This asks about any shape under the mouse, not just the one hit, so one press can
            // set both m_labelMoving and m_moving; mouseMove then serves the label first.
            if (isMoved(pt)) {
                m_moving = true;
                hit->backupPts();
                for (ZxShape* s : movableShapes()) s->backupPts();
                if (m_calibShape && isMovable(m_calibShape)) m_calibShape->backupPts();
            }
        }
    }
    m_movePt = pt;
    m_labelPt = pt;
}

void ZxMeasureManager::startShape(eShapeType type, const QPointF& pt) {
    std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(type);
    if (!shape) return;
    m_ptCount = 0;
    // The first point is set before the push, so the shape already has a position when it enters
    // the list. m_ptCount is 1 afterwards, the index of the point that will follow the mouse.
    _setPt(shape.get(), m_ptCount++, pt);
    ZxShape* s = shape.release();
    // QUndoStack::push runs the command's redo at once. Callers read the new shape from m_curShape
    // right after this, so the command must leave it current.
    m_undoStack->push(new AddShapeCommand(this, s));
}

void ZxMeasureManager::pressDraw(QMouseEvent* e, const QPointF& pt) {
    const int type = typeOfMode(m_mode);
    if (type < 0) {
        e->ignore();
        return;
    }
    e->accept();
    // A point is complete with its single press, so it never becomes m_drawing and the drawing
    // state is not entered.
    if (type == Point) {
        startShape(Point, pt);
        m_ptCount = 0;
        return;
    }
    if (type == Curve) {
        finishDrawing();  // a curve whose release was missed stays as drawn
        startShape(Curve, pt);
        m_drawing = m_curShape;
        m_createState = 1;
        return;
    }
    if (m_createState == 2) {
        if (type == Polygon) m_ptCount = 0;
        return;
    }
    if (m_createState == 0) {
        startShape(static_cast<eShapeType>(type), pt);
        m_drawing = m_curShape;
        m_createState = 1;
        return;
    }
    // Drawing: the press fixes the point that followed the mouse.
    if (!m_drawing) return;
    // For a Rect, the first press sets point 0, moves keep rewriting point 1, and the second press
    // writes point 1 for the last time; m_ptCount becomes 2 and the shape is finished.
    _setPt(m_drawing, m_ptCount, pt);
    ++m_ptCount;
    if (type == Polygon || m_ptCount < pointsToFinish(static_cast<eShapeType>(type))) return;
    if (type == Text) {
        finishText();
        return;
    }
    finishDrawing();
}

void ZxMeasureManager::finishText() {
    ZxShape* text = m_drawing;
    TextEditDialog dialog(QString(), measureEnv().dialogParent());
    if (runMeasureDialog(dialog) == QDialog::Accepted) {
        finishDrawing();
        // The unrecorded primitive is used on purpose: the box was pushed as an undo step when it
        // was started, and the text makes no second step.
        _setText(text, dialog.getTextString());
        return;
    }
    // A rejected text leaves neither the box nor a redo entry behind.
    cancelDrawing();
}

void ZxMeasureManager::pressRight(const QPointF& /*pt*/) {
    const int type = typeOfMode(m_mode);
    // A point is never left half drawn, and a polygon is completed by the right button instead of
    // cancelled. For the other types the first right press drops the unfinished shape and keeps
    // the tool.
    const bool cancels = type >= 0 && type != Point && type != Polygon;
    if (cancels && m_createState == 1 && m_drawing) {
        cancelDrawing();
        return;
    }
    if (m_mode == ModeSelect) {
        makeCurrent(nullptr);
        return;
    }
    if (m_mode == ModePolygon && m_createState != 0) {
        m_ptCount = 0;
        if (m_drawing) {
            // The last point is the one mouseMove keeps under the mouse, which no press has fixed.
            // After three presses and a move the polygon has four points, and three remain.
            m_drawing->popBackPt();
            emit postMeasureMsg(MsgUpdate);
        }
        finishDrawing();
        return;
    }
    finishDrawing();
    // The mode changes before the message goes out, so a receiver that asks measureMode() already
    // gets ModeSelect.
    m_mode = ModeSelect;
    emit postMeasureMsg(MsgSelectTool);
}

void ZxMeasureManager::mouseMove(const QPointF& pt) {
    setMeasureCursor(pt);
    if (m_createState == 1 && m_drawing) {
        // A shape that is locked, hidden or loses its focus while being drawn stops following the
        // mouse.
        if (!isMovable(m_drawing)) return;
        if (m_mode == ModeCurve) {
            // A curve gains a point with each move because the index advances: after the press,
            // three moves write points 1, 2 and 3. The other types rewrite the same index until a
            // press fixes it.
            _setPt(m_drawing, m_ptCount, pt);
            ++m_ptCount;
        } else if (m_mode != ModePoint) {
            _setPt(m_drawing, m_ptCount, pt);  // the next point follows the mouse
        }
        return;
    }
    // The current shape decides for the whole drag: if it is locked, hidden or unfocused, the
    // other selected shapes do not move either.
    if (!isMovable(m_curShape) || m_mode != ModeSelect) return;
    // These flags are set by a move, not by the press, so a plain click leaves no undo step on
    // release.
    m_ptsChanged = m_moving || m_resizing;
    m_labelChanged = m_labelMoving;
    if (m_resizing) {
        if (isBox(m_curShape->m_type))
            _resize(m_curShape, m_handle, pt);
        else if (resizesByPoint(m_curShape->m_type))
            _setPt(m_curShape, m_handle, pt);
        return;
    }
    if (m_labelMoving) {
        // Each move applies only the distance since the last one, so the reference point must
        // advance with it. From (10,10) through (13,10) to (15,12) the steps are (3,0) and (2,2),
        // together (5,2).
        const QPointF d = pt - m_labelPt;
        m_labelPt = pt;
        m_curShape->m_labelDiff += d;
        m_curShape->adjustLabel();
        emit postMeasureMsg(MsgUpdate);
    } else if (m_moving) {
        const QPointF d = pt - m_movePt;
        m_movePt = pt;
        if (m_calibShape) {
            m_calibShape->moveDiff(d);
            emit postMeasureMsg(MsgUpdate);
        }
        for (ZxShape* s : movableShapes()) {
            s->moveDiff(d);
            emit postMeasureMsg(MsgUpdate);
        }
    }
}

void ZxMeasureManager::pushPtsOfSelection() {
    bool opened = false;
    for (ZxShape* s : movableShapes()) {
        // The macro joins the shapes into one undo step. It is opened only once a movable shape
        // turns up, as an empty macro would still leave an entry on the stack.
        if (!opened) m_undoStack->beginMacro(QStringLiteral("update pts"));
        opened = true;
        setPts(s, s->m_pts);
    }
    if (opened) m_undoStack->endMacro();
}

void ZxMeasureManager::mouseRelease(QMouseEvent* e, const QPointF& pt) {
    if (m_mode == ModeCurve) {
        if (e) e->ignore();
        // A curve is drawn in one press, drag and release; the other drawing tools work by
        // presses, so their release leaves the shape alone.
        finishDrawing();
    } else {
        if (e) e->accept();
    }
    if (m_mode == ModeSelect) {
        if (m_moving) {
            for (ZxShape* s : movableShapes()) s->m_regionDirty = true;
            if (isMovable(m_calibShape)) m_calibShape->m_regionDirty = true;
        }
        if (m_curShape) {
            if (m_ptsChanged) {
                if (m_calibShape) {
                    for (int i = 0; i < m_calibShape->m_pts.size(); ++i)
                        m_calibShape->setPt(i, m_calibShape->m_pts[i]);
                    if (isMovable(m_calibShape)) m_calibShape->m_regionDirty = true;
                    emit postMeasureMsg(MsgUpdate);
                }
                pushPtsOfSelection();
            }
            // Must come before m_labelDiffBak is cleared below, since the shape itself holds only
            // the new offset by now.
            if (m_labelChanged) setLabelDiff(m_curShape, m_curShape->m_labelDiff);
        }
        m_labelDiffBak = QPointF(0, 0);
        // Cleared even without a current shape, so that no drag state reaches the next press or
        // move.
        m_moving = m_resizing = m_labelMoving = m_ptsChanged = m_labelChanged = false;
        m_handle = -1;
    }
    // Runs after the drag flags are cleared, so the cursor reflects what lies under the mouse and
    // not the drag that just ended.
    setMeasureCursor(pt);
    // Sent on every release in any mode; a pair of zero points stands for a current shape that is
    // no line, or for none at all.
    if (drawsProfile(m_curShape))
        emit postProfileMsg(m_curShape->getStartPt(), m_curShape->getEndPt());
    else
        emit postProfileMsg(QPointF(0, 0), QPointF(0, 0));
}

bool ZxMeasureManager::mouseDoubleClick(QMouseEvent* e, const QPointF& pt) {
    if (m_mode != ModeSelect) {
        if (e) e->ignore();
        return false;
    }
    if (e) e->accept();
    ZxShape* hit = shapeAt(pt);
    // The calibration line has no index in the list, and getInfo and updateShapeWithInfo both work
    // by index.
    if (!hit || hit == m_calibShape) return false;
    InfoDialog dialog(measureEnv().dialogParent());
    dialog.setShapeItem(getInfo(indexOf(hit)));
    if (runMeasureDialog(dialog) == QDialog::Accepted) updateShapeWithInfo(dialog.m_shapeItem);
    // True tells that the dialog was opened, also when the user rejected it.
    return true;
}

void ZxMeasureManager::setMeasureCursor(const QPointF& pt) {
    if (m_mode != ModeSelect) {
        // With 2 as the first value, the second is a Qt cursor shape. With 1 it is a number used
        // below: 5 over a label, 4 over a body or while moving, 3 otherwise.
        emit postMeasureMsg(MsgCursor, 2, Qt::CrossCursor);
        return;
    }
    // isResized stands before m_resizing so that the handles are computed anew during a resize
    // too, before getCursor looks one up.
    if (!m_labelMoving && !m_moving && (isResized(pt) || m_resizing)) {
        emit postMeasureMsg(MsgCursor, 2, getCursor(m_curShape, pt));
        return;
    }
    if (m_resizing) {
        emit postMeasureMsg(MsgCursor, 1, 3);
        return;
    }
    if (!m_moving && (isLabelMoved(pt) || m_labelMoving)) {
        emit postMeasureMsg(MsgCursor, 1, 5);
        return;
    }
    if (m_labelMoving) {
        emit postMeasureMsg(MsgCursor, 1, 3);
        return;
    }
    emit postMeasureMsg(MsgCursor, 1, (isMoved(pt) || m_moving) ? 4 : 3);
}

int ZxMeasureManager::getCursor(ZxShape* s, const QPointF& pt) const {
    // Shapes resized by their points can be dragged in both directions at any handle, so they need
    // no directional cursor.
    if (!s || !isBox(s->m_type)) return Qt::SizeAllCursor;
    const QPointF p0 = s->getPt(0);
    const QPointF p1 = s->getPt(1);
    // The sign tells which diagonal points 0 and 1 lie on. Corners (10,10) and (50,40) give
    // (-30)*(-40) = 1200, so handles 0 and 7 get the cursor from top left to bottom right. If
    // point 0 is dragged across to (60,10), the product is -300 and the two diagonal cursors
    // change places. The side handles need no such test.
    const double d = (p0.y() - p1.y()) * (p0.x() - p1.x());
    switch (s->getResizeHandleIndex(pt)) {
        case 0:
        case 7:
            return d >= 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        case 2:
        case 5:
            return d >= 0 ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
        case 1:
        case 6:
            return Qt::SizeHorCursor;
        case 3:
        case 4:
            return Qt::SizeVerCursor;
        default:
            return Qt::SizeAllCursor;
    }
}
