// Mouse editing through the manager's four mouse operations: every tool
// drawn to its end, the right button, selecting, moving, resizing and label
// drags as one undo step each, the cursors and the property dialog.
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "measure/info_dialog.h"
#include "measure/text_edit_dialog.h"
#include "tests/app/measure/manager_fixture.h"

namespace measuretest {
namespace {

// One row of the drawing table: the mode to select, the type the finished shape must have, and the
// presses in order. The place of a press in the list is also the point index given to setPt when
// the expected shape is built, so reordering presses changes both sides of the comparison.
struct Tool {
    eMMode mode;
    eShapeType type;
    QList<QPointF> presses;
};

// The presses that draw each tool's shape to its end.
const std::vector<Tool>& tools() {
    // Built once and returned by reference. Each row needs exactly the presses that finish its
    // shape: with one too few, m_createState would not be back at 0 when the test reads it.
    // Polygon, curve, point and text have no row here and are drawn in PolygonCurvePointAndText.
    static const std::vector<Tool> list = {
        {ModeRect, Rect, {{100, 100}, {300, 250}}},
        {ModeEllipse, Ellipse, {{100, 100}, {300, 250}}},
        {ModeHLine, HLine, {{100, 100}, {300, 100}}},
        {ModeVLine, VLine, {{100, 100}, {100, 300}}},
        {ModeArbLine, ArbLine, {{100, 100}, {300, 220}}},
        {ModeArrow, Arrow, {{100, 100}, {300, 220}}},
        {ModeCircle, Circle, {{200, 200}, {260, 200}}},
        {ModeCircle2Pt, Circle2Pt, {{200, 200}, {300, 200}}},
        {ModeAngle, Angle, {{100, 300}, {200, 100}, {300, 300}}},
        {ModeVertical, Vertical, {{100, 100}, {300, 100}, {200, 250}}},
        {ModeCircle3Pt, Circle3Pt, {{100, 200}, {200, 100}, {300, 200}}},
        {ModeAnnulus, Annulus, {{200, 200}, {260, 200}, {300, 200}}},
        {ModeArc, Arc, {{100, 200}, {200, 100}, {300, 200}}},
        {ModeAngle4Pt, Angle4Pt, {{100, 100}, {300, 120}, {120, 300}, {300, 260}}},
        {ModeParallel, Parallel, {{100, 100}, {300, 120}, {150, 200}, {250, 260}}},
        {ModeVertical4Pt, Vertical4Pt, {{100, 100}, {300, 100}, {200, 150}, {210, 300}}},
        {ModeTwoCircles, TwoCircles, {{200, 200}, {240, 200}, {500, 200}, {560, 200}}},
        {ModeTwoCircles3Pt,
         TwoCircles3Pt,
         {{100, 200}, {200, 100}, {300, 200}, {500, 200}, {600, 100}, {700, 200}}},
        {ModeTwoParallels,
         TwoParallels,
         {{100, 100},
          {300, 100},
          {120, 150},
          {280, 160},
          {100, 300},
          {120, 500},
          {200, 300},
          {210, 480}}},
    };
    return list;
}

TEST_F(ManagerTest, EveryToolDrawsItsShapeByPressMovePress) {
    for (const Tool& tool : tools()) {
        SCOPED_TRACE(tool.type);
        manager.setMeasureMode(tool.mode);
        // Read after the mode is set, so that the difference at the end counts the drawing alone.
        const int step = steps();
        for (int i = 0; i < tool.presses.size(); ++i) {
            if (i > 0) {
                // The first move misses on purpose. For the rectangle's second press the mouse
                // goes to (305, 255) and then to (300, 250); if a point of the preview stayed
                // behind, m_pts would differ from the expected list.
                moveTo(tool.presses[i] + QPointF(5, 5));  // the rubber band
                moveTo(tool.presses[i]);
            }
            press(tool.presses[i]);
            release(tool.presses[i]);  // a release adds nothing
        }
        ASSERT_FALSE(manager.m_shapes.isEmpty());
        ZxShape* s = manager.m_shapes.last();
        EXPECT_EQ(s->m_type, tool.type);
        // The expected shape comes straight from the factory and gets its points through setPt,
        // without the manager. Comparing m_pts with this shape rather than with the raw presses
        // keeps the check right even for a type whose setPt adjusts what it stores.
        std::unique_ptr<ZxShape> expected = ZxShapeFactory::createShape(tool.type);
        for (int i = 0; i < tool.presses.size(); ++i) expected->setPt(i, tool.presses[i]);
        EXPECT_EQ(s->m_pts, expected->m_pts);
        EXPECT_EQ(manager.m_createState, 0);
        EXPECT_EQ(manager.measureMode(), tool.mode) << "drawing ends in the same tool";
        // The whole shape is one undo step however many presses it took, from two for the
        // rectangle to eight for the two parallels.
        EXPECT_EQ(steps(), step + 1);
    }
    // A press at the image origin adds its point like any other.
    manager.setMeasureMode(ModeArbLine);
    // QPointF(0, 0) equals a default-built QPointF, so code that read it as "no point yet" would
    // lose this press.
    press({0, 0});
    press({50, 50});
    EXPECT_EQ(manager.m_shapes.last()->m_pts, (QList<QPointF>{{0, 0}, {50, 50}}));
}

TEST_F(ManagerTest, PolygonCurvePointAndText) {
    // A polygon grows by a press until the right button drops the point
    // that followed the mouse.
    manager.setMeasureMode(ModePolygon);
    for (const QPointF& p : {QPointF(100, 100), QPointF(300, 120), QPointF(200, 300)}) {
        moveTo(p);
        press(p);
    }
    // Three points are fixed by now and a fourth follows the mouse. This move puts the fourth at
    // (150, 250), and the right press there must drop it rather than fix it, which leaves three
    // points.
    moveTo({150, 250});
    press({150, 250}, Qt::RightButton);
    ZxShape* polygon = manager.m_shapes.last();
    EXPECT_EQ(polygon->m_pts, (QList<QPointF>{{100, 100}, {300, 120}, {200, 300}}));
    EXPECT_EQ(manager.m_createState, 0);
    EXPECT_EQ(manager.measureMode(), ModePolygon);

    // A curve follows the held button; the release ends it.
    manager.setMeasureMode(ModeCurve);
    press({100, 400});
    // The press gives one point and the moves to x = 110, 120, 130, 140 and 150 give five more,
    // six in all. The last move ends at y = 400 + 150 / 10 = 415, just where the button is
    // released, and the release adds no seventh point.
    for (int x = 110; x <= 150; x += 10) moveTo({double(x), 400.0 + x / 10});
    release({150, 415});
    EXPECT_EQ(manager.m_shapes.last()->m_type, Curve);
    EXPECT_EQ(manager.m_shapes.last()->m_pts.size(), 6);
    EXPECT_EQ(manager.m_createState, 0);

    manager.setMeasureMode(ModePoint);
    press({500, 500});
    // One press finishes a point, so the second press starts a new shape instead of extending the
    // first: the last shape holds (510, 500) alone.
    press({510, 500});
    EXPECT_EQ(manager.m_shapes.last()->m_pts, (QList<QPointF>{{510, 500}}));
    EXPECT_EQ(manager.m_createState, 0);

    // The text box: two presses, then the dialog.
    manager.setMeasureMode(ModeText);
    {
        // The handler answers the dialog while press() is still running, so the text is already
        // stored when press() returns. The cast to a reference throws if another kind of dialog
        // opens. The surrounding block ends this handler's life before the next one is installed.
        AnsweredDialogs typed([](QDialog& d) {
            auto& dialog = dynamic_cast<TextEditDialog&>(d);
            EXPECT_TRUE(dialog.getTextString().isEmpty());
            dialog.setTextString(QStringLiteral("slide 4"));
            dialog.okButton()->click();
            return dialog.result();
        });
        press({600, 100});
        EXPECT_EQ(typed.count(), 0);
        press({700, 150});
        EXPECT_EQ(typed.count(), 1);
    }
    EXPECT_EQ(manager.m_shapes.last()->getText(), QStringLiteral("slide 4"));
    const int shapes = manager.m_shapes.size();
    const int step = steps();
    {
        // Rejected, or OK with no text: no box and no redo entry left.
        AnsweredDialogs empty([](QDialog& d) {
            // OK is clicked with the text left empty; this handler serves the one dialog that the
            // two presses below lead to.
            dynamic_cast<TextEditDialog&>(d).okButton()->click();
            return d.result();
        });
        press({600, 300});
        press({700, 350});
    }
    EXPECT_EQ(manager.m_shapes.size(), shapes);
    EXPECT_EQ(steps(), step);
    // Undoing the new box would restore the shape count but leave the box on the redo stack, where
    // a redo could bring it back empty. The count alone would not show that.
    EXPECT_FALSE(manager.undoStack()->canRedo());
}

TEST_F(ManagerTest, TheRightButtonCancelsAShapeThenLeavesTheTool) {
    // A finished shape that must survive: the cancel below has to remove the unfinished rectangle
    // and nothing else, so one shape remains.
    rect(600, 600);
    manager.setMeasureMode(ModeRect);
    press({100, 100});
    moveTo({200, 200});
    messages.clear();
    press({200, 200}, Qt::RightButton);
    EXPECT_EQ(manager.m_shapes.size(), 1);
    EXPECT_EQ(manager.measureMode(), ModeRect);
    EXPECT_FALSE(manager.undoStack()->canRedo());
    // The same press now finds no shape in progress, so it leaves the tool for ModeSelect and
    // announces that with MsgSelectTool.
    press({200, 200}, Qt::RightButton);
    EXPECT_EQ(manager.measureMode(), ModeSelect);
    EXPECT_EQ(messages.back(), (Msg{MsgSelectTool, -1}));
    // In the select tool it clears the selection.
    manager.choseShape(0, false);
    press({10, 10}, Qt::RightButton);
    EXPECT_EQ(manager.m_curShape, nullptr);
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(ManagerTest, SelectingAloneOrWithControl) {
    ZxShape* a = rect(100, 100);
    ZxShape* b = rect(300, 100);
    ZxShape* c = rect(500, 100);
    press({100, 115});  // a's left edge
    release({100, 115});
    EXPECT_EQ(manager.m_curShape, a);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    // This is a global that the presses read, so it stays in force until it is set back to 0
    // below; otherwise the later plain presses would count as Control presses.
    g_iMulti = kMultiControl;
    messages.clear();
    press({500, 115});
    release({500, 115});
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(manager.m_curShape, c);
    // The whole list is compared, so the order matters as well: the update comes before the toggle
    // of row 2, and nothing else is sent.
    EXPECT_EQ(messages, (std::vector<Msg>{{MsgUpdate, -1}, {MsgItemToggled, 2}}));
    // Control on a selected shape keeps it selected (the table toggles).
    press({100, 115});
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    g_iMulti = 0;
    // A plain press on another shape selects it alone; on nothing, none.
    press({300, 115});
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(manager.m_curShape, b);
    press({800, 700});
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(manager.m_curShape, nullptr);
    // Overlapping shapes: the one drawn first is hit.
    ZxShape* under = add(ArbLine, {{700, 400}, {900, 400}});
    // The same points as the line before, so distance cannot decide the hit and only the drawing
    // order can.
    add(ArbLine, {{700, 400}, {900, 400}});
    EXPECT_EQ(manager.shapeAt({800, 400}), under);
}

TEST_F(ManagerTest, MovesResizesAndLabelDragsAreOneStepEach) {
    ZxShape* a = rect(100, 100);
    ZxShape* b = rect(300, 100);
    manager.choseShape(0, false);
    // The flag true adds to the selection where false replaces it, so both rectangles are selected
    // and b is the current one.
    manager.choseShape(1, true);
    // A move of the selection by its current shape.
    int step = steps();
    // (310, 100) lies on b's top edge, clear of the corner at x = 300 and the middle at x = 320,
    // so the drag moves instead of resizing. The offset (20, 30) applies to both selected shapes,
    // and a single undo takes both back.
    drag({310, 100}, {330, 130});
    EXPECT_EQ(a->getPt(0), QPointF(120, 130));
    EXPECT_EQ(b->getPt(0), QPointF(320, 130));
    EXPECT_EQ(steps(), step + 1);
    manager.undo();
    EXPECT_EQ(a->getPt(0), QPointF(100, 100));
    EXPECT_EQ(b->getPt(0), QPointF(300, 100));

    // Handle 7 moves the corner p1, handle 1 the left x only.
    manager.setCurShape(a);
    step = steps();
    drag({140, 130}, {170, 190});
    EXPECT_EQ(a->m_pts, (QList<QPointF>{{100, 100}, {170, 190}}));
    // After the first resize the box spans y from 100 to 190, so its left middle handle sits at y
    // = 145. Dragging it to (80, 170) takes over x = 80 and ignores the change in y.
    drag({100, 145}, {80, 170});
    EXPECT_EQ(a->m_pts, (QList<QPointF>{{80, 100}, {170, 190}}));
    EXPECT_EQ(steps(), step + 2);
    manager.undo();
    manager.undo();
    EXPECT_EQ(a->m_pts, (QList<QPointF>{{100, 100}, {140, 130}}));

    // A horizontal line dragged down and undone: both points come back.
    ZxShape* line = add(HLine, {{100, 500}, {300, 500}});
    drag({200, 500}, {200, 540});
    EXPECT_EQ(line->m_pts, (QList<QPointF>{{100, 540}, {300, 540}}));
    manager.undo();
    EXPECT_EQ(line->m_pts, (QList<QPointF>{{100, 500}, {300, 500}}));

    // A label drag over several moves is undone to where it began.
    ZxShape* labelled = add(ArbLine, {{500, 600}, {700, 600}});
    labelled->m_showLabel = labelled->m_shapeLabel;
    labelled->getResizeRects();
    const QRectF label = labelled->getLabelUpdateRect();
    ASSERT_FALSE(label.isEmpty());
    const QPointF offset = labelled->m_labelDiff;
    // With no current shape, the press has to find the line through its label.
    manager.setCurShape(nullptr);
    step = steps();
    drag(label.center(), label.center() + QPointF(-40, -60));
    EXPECT_EQ(manager.m_curShape, labelled) << "the label's own shape becomes current";
    EXPECT_NE(labelled->m_labelDiff, offset);
    EXPECT_EQ(steps(), step + 1);
    manager.undo();
    EXPECT_EQ(labelled->m_labelDiff, offset);

    // Locked shapes do not move.
    b->m_lock = true;
    manager.setCurShape(b);
    step = steps();
    // The press is on the top right corner of the current shape, where an unlocked rectangle would
    // be resized and the y of point 0 would follow to 160. The lock must stop that too, and no
    // undo step may be recorded.
    drag({340, 100}, {360, 160});
    EXPECT_EQ(b->getPt(0), QPointF(300, 100));
    EXPECT_EQ(steps(), step);
}

// A press on a shape's body that lies over another shape's label moves the
// shape hit, not a label.
TEST_F(ManagerTest, ALabelDragNeedsTheLabelOfTheShapeHit) {
    ZxShape* box = rect(0, 0);
    ZxShape* line = add(ArbLine, {{500, 600}, {700, 600}});
    line->m_showLabel = line->m_shapeLabel;
    const QPointF c = line->getLabelUpdateRect().center();
    ASSERT_TRUE(line->isLabelMoved(c));
    // The box is placed only now because the label's position had to be known first. Its top edge
    // runs through c, from 50 left of it to 50 right, so the same spot hits both the box and the
    // line's label.
    box->m_pts = {c - QPointF(50, 0), c + QPointF(50, 60)};
    box->m_showLabel = 0;  // its own label would be dragged first
    // The points were written directly, so the region is marked stale and computed again before
    // shapeAt is asked about the new place.
    box->m_regionDirty = true;
    box->getUpdateRegion(5);
    ASSERT_EQ(manager.shapeAt(c), box) << "drawn first, hit first";
    const QPointF labelOffset = line->m_labelDiff;
    manager.setCurShape(nullptr);
    drag(c, c + QPointF(0, 30));
    EXPECT_EQ(manager.m_curShape, box);
    EXPECT_EQ(line->m_labelDiff, labelOffset);
    // Point 0 started at c - (50, 0), and the drag adds (0, 30).
    EXPECT_EQ(box->getPt(0), c + QPointF(-50, 30));
}

TEST_F(ManagerTest, CursorsFollowTheToolAndWhatIsUnderThePointer) {
    rect(100, 100, 100, 100);  // current, with handles
    std::vector<std::pair<int, int>> cursors;
    QObject::connect(&manager, &ZxMeasureManager::postMeasureMsg, [&](eMMsg msg, int v1, int v2) {
        if (msg == MsgCursor) cursors.push_back({v1, v2});
    });
    const struct {
        QPointF at;
        std::pair<int, int> cursor;
    } cases[] = {
        {{100, 100}, {2, Qt::SizeFDiagCursor}},
        {{200, 100}, {2, Qt::SizeBDiagCursor}},
        {{100, 150}, {2, Qt::SizeHorCursor}},
        {{150, 200}, {2, Qt::SizeVerCursor}},
        {{125, 100}, {1, 4}},
        {{600, 600}, {1, 3}},
    };
    for (const auto& c : cases) {
        cursors.clear();
        moveTo(c.at);
        // Each move must send exactly one cursor message. The assertion also guards the read of
        // cursors[0] below.
        ASSERT_EQ(cursors.size(), 1u);
        EXPECT_EQ(cursors[0], (c.cursor)) << c.at.x() << "," << c.at.y();
    }
    manager.setMeasureMode(ModeEllipse);
    cursors.clear();
    // On the top edge of the rectangle, yet a drawing tool shows its cross instead of a cursor for
    // moving or resizing.
    moveTo({150, 100});
    EXPECT_EQ(cursors.at(0), (std::pair<int, int>{2, Qt::CrossCursor}));
}

TEST_F(ManagerTest, ADoubleClickEditsTheShapeInItsPropertyDialog) {
    ZxShape* box = rect(100, 100);
    {
        AnsweredDialogs renamed([](QDialog& d) {
            auto& dialog = dynamic_cast<InfoDialog&>(d);
            EXPECT_EQ(dialog.m_shapeItem.name, QStringLiteral("R1"));
            dialog.nameEdit()->setText(QStringLiteral("grain"));
            dialog.okButton()->click();
            return dialog.result();
        });
        const int step = steps();
        EXPECT_TRUE(doubleClick({100, 115}));
        EXPECT_EQ(renamed.count(), 1);
        EXPECT_EQ(box->m_name, QStringLiteral("grain"));
        EXPECT_EQ(box->m_pts, (QList<QPointF>{{100, 100}, {140, 130}})) << "the centre stays";
        EXPECT_EQ(steps(), step + 1);
    }
    // This handler stays in place to the end of the test, so its final count of 1 also proves that
    // neither refused double click, on empty ground or with a drawing tool, opened a dialog.
    AnsweredDialogs unchanged([](QDialog& d) {
        dynamic_cast<InfoDialog&>(d).okButton()->click();
        return d.result();
    });
    const int step = steps();
    EXPECT_TRUE(doubleClick({100, 115}));
    EXPECT_EQ(steps(), step) << "OK without a change is Cancel";
    EXPECT_FALSE(doubleClick({700, 700}));
    manager.setMeasureMode(ModeRect);
    EXPECT_FALSE(doubleClick({100, 115}));
    EXPECT_EQ(unchanged.count(), 1);
}

}  // namespace
}  // namespace measuretest
