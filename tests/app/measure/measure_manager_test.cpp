// The measurement manager: the list, the current shape and the selection,
// the message sequences, every edit as an undo step, and who frees shapes.
#include <QPainter>
#include <QPixmap>

#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/point_shape.h"
#include "tests/app/measure/manager_fixture.h"

namespace measuretest {
namespace {

TEST_F(ManagerTest, AddingNamesTheShapeAndTellsCurrentThenAdded) {
    ZxShape* box = rect(10, 10);
    EXPECT_EQ(box->m_name, QStringLiteral("R1"));
    // The three line types share one abbreviation.
    add(HLine, {{100, 100}, {200, 100}});
    add(ArbLine, {{100, 200}, {200, 250}});
    std::unique_ptr<ZxShape> fresh = ZxShapeFactory::createShape(VLine);
    fresh->setPt(0, {300, 100});
    fresh->setPt(1, {300, 200});
    ZxShape* third = fresh.release();
    manager.addShape(third);
    EXPECT_EQ(messages, (std::vector<Msg>{{MsgCurrentChanged, -1}, {MsgItemAdded, 3}}));
    EXPECT_EQ(names(), (QStringList{"R1", "L1", "L2", "L3"}));
    EXPECT_EQ(manager.m_curShape, third);
    EXPECT_EQ(selectedRows(), QList<int>{3});
    // Names are never renumbered: after L1 goes, the next line is L3 again.
    manager.choseShape(1, false);
    manager.rmShape();
    add(ArbLine, {{10, 500}, {90, 500}});
    EXPECT_EQ(names(), (QStringList{"R1", "L2", "L3", "L3"}));
    // Undone and redone, a shape keeps the name it got.
    manager.undo();
    manager.redo();
    EXPECT_EQ(names().last(), QStringLiteral("L3"));
}

TEST_F(ManagerTest, TheSelectToolIsToldEveryTimeAndNoOtherTool) {
    for (eMMode mode : {ModeSelect, ModeSelect, ModeRect, ModeText, ModeSelect}) {
        messages.clear();
        manager.setMeasureMode(mode);
        EXPECT_EQ(messages.size(), mode == ModeSelect ? 1u : 0u) << mode;
        EXPECT_EQ(manager.m_createState, 0);
    }
    manager.setMeasureMode(static_cast<eMMode>(23));
    EXPECT_EQ(manager.m_createState, 2);
}

// Shapes 1 and 3 of five go as one step and come back at their places.
TEST_F(ManagerTest, RemovingFromTheMiddleIsUndoneInPlace) {
    QList<ZxShape*> shapes;
    for (int i = 0; i < 5; ++i) shapes << rect(20 + 100 * i, 20);
    manager.choseShape(1, false);
    manager.choseShape(3, true);
    messages.clear();
    manager.rmShape();
    EXPECT_EQ(
        messages,
        (std::vector<Msg>{
            {MsgItemRemoved, 3}, {MsgItemRemoved, 1}, {MsgCurrentChanged, -1}, {MsgUpdate, -1}}));
    EXPECT_EQ(manager.m_shapes, (QList<ZxShape*>{shapes[0], shapes[2], shapes[4]}));
    EXPECT_EQ(manager.m_curShape, shapes[4]);
    messages.clear();
    manager.undo();
    EXPECT_EQ(messages, (std::vector<Msg>{{MsgCurrentChanged, -1},
                                          {MsgItemAdded, 1},
                                          {MsgCurrentChanged, -1},
                                          {MsgItemAdded, 3}}));
    EXPECT_EQ(manager.m_shapes, shapes);
    EXPECT_EQ(manager.m_curShape, shapes[3]);
    EXPECT_EQ(manager.undoStack()->index(), 5);
    manager.redo();
    EXPECT_EQ(manager.m_shapes.size(), 3);
    EXPECT_EQ(manager.undoStack()->index(), 6);
}

TEST_F(ManagerTest, DeletingNothingMakesNoStep) {
    rect(10, 10);
    manager.setCurShape(nullptr);
    const int before = steps();
    manager.rmShape();
    EXPECT_EQ(steps(), before);
    // Delete-all is one step, and undone whole.
    rect(100, 100);
    manager.rmAllShapes();
    EXPECT_TRUE(manager.m_shapes.isEmpty());
    manager.undo();
    EXPECT_EQ(names(), (QStringList{"R1", "R2"}));
    EXPECT_EQ(manager.m_curShape, manager.m_shapes.last());
    manager.reSetMMager();
    EXPECT_TRUE(manager.m_shapes.isEmpty());
    EXPECT_EQ(steps(), 0);
}

TEST_F(ManagerTest, RangesChooseRowsAndKeepTheCurrentShape) {
    for (int i = 0; i < 4; ++i) rect(20 + 100 * i, 20);
    manager.choseShape(1, false);
    ZxShape* current = manager.m_curShape;
    const struct {
        const char* what;
        int first;
        int last;
        QList<int> selected;
    } cases[] = {
        {"backwards", 3, 1, {1, 2, 3}},
        {"the table's cancel", 65535, 65535, {1}},
        {"select all, one past the end", 0, 4, {0, 1, 2, 3}},
        {"a negative bound clears", -1, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager.choseShape(c.first, c.last);
        EXPECT_EQ(selectedRows(), c.selected);
        EXPECT_EQ(manager.m_curShape, current);
    }
    // A row: alone, or added; outside the list it names the current shape.
    manager.choseShape(2, false);
    manager.choseShape(0, true);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(manager.indexOf(manager.m_curShape), 0);
    manager.choseShape(9, false);
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

// One arrow key is one step for every selected, visible, unlocked shape,
// also at the image's border; undo puts every point back, also for the
// shapes whose points are bound to their lines.
TEST_F(ManagerTest, NudgesAreOneStepAndUndoRestoresBoundPoints) {
    const struct {
        eShapeType type;
        QList<QPointF> pts;
        eDirection direction;
    } cases[] = {
        {HLine, {{100, 100}, {300, 100}}, DirDown},
        {VLine, {{100, 100}, {100, 300}}, DirRight},
        {Parallel, {{100, 100}, {300, 120}, {150, 200}, {250, 260}}, DirUp},
        {TwoParallels,
         {{100, 100},
          {300, 100},
          {120, 150},
          {280, 160},
          {100, 300},
          {120, 500},
          {200, 300},
          {210, 480}},
         DirLeft},
        {Vertical4Pt, {{100, 100}, {300, 100}, {200, 150}, {210, 300}}, DirDown},
        {Rect, {{0, 0}, {40, 30}}, DirLeft},  // at the border: moves nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ZxShape* s = add(c.type, c.pts);
        const QList<QPointF> before = s->m_pts;
        const QList<QPointF> derived = s->m_distPts;
        const int step = steps();
        manager.move(c.direction, 7);
        EXPECT_EQ(steps(), step + 1);
        if (c.type != Rect) {
            EXPECT_NE(s->m_pts, before);
        }
        manager.undo();
        EXPECT_EQ(s->m_pts, before);
        EXPECT_EQ(s->m_distPts, derived);
        manager.redo();
        manager.undo();
        EXPECT_EQ(s->m_pts, before);
    }
    // Three selected shapes move under one undo.
    ZxShape* a = rect(400, 400);
    ZxShape* b = rect(500, 400);
    ZxShape* hidden = rect(600, 400);
    hidden->m_visible = false;
    manager.choseShape(manager.indexOf(a), false);
    manager.choseShape(manager.indexOf(b), true);
    manager.choseShape(manager.indexOf(hidden), true);
    const int step = steps();
    manager.move(DirRight, 1);
    EXPECT_EQ(a->getPt(0), QPointF(401, 400));
    EXPECT_EQ(b->getPt(0), QPointF(501, 400));
    EXPECT_EQ(hidden->getPt(0), QPointF(600, 400));
    EXPECT_EQ(steps(), step + 1);
    manager.undo();
    EXPECT_EQ(a->getPt(0), QPointF(400, 400));
    EXPECT_EQ(b->getPt(0), QPointF(500, 400));
    manager.setCurShape(nullptr);
    manager.move(DirUp, 1);
    EXPECT_EQ(steps(), step) << "nothing selected, nothing recorded";
}

// A row edit changes only what it changed, as one step.
TEST_F(ManagerTest, ARowEditAppliesTheChangedFieldsAsOneStep) {
    ZxShape* line = add(ArbLine, {{10, 10}, {20, 10}});
    tagShapeItem row = manager.getInfo(0);
    row.start = QPointF(14, 10);
    manager.updateShapeWithInfo(row);
    EXPECT_EQ(line->m_pts, (QList<QPointF>{{14, 10}, {20, 10}}));
    manager.undo();
    EXPECT_EQ(line->m_pts, (QList<QPointF>{{10, 10}, {20, 10}}));

    // Name, colour, labels and the centre together: one undo restores all.
    ZxShape* box = rect(100, 100);
    const QColor colour = box->m_color;
    const tagShapeLabel shown = box->m_showLabel;
    row = manager.getInfo(1);
    row.name = QStringLiteral("grain");
    row.color = QColor(Qt::darkGreen);
    row.showLabel = shown == row.shapeLabel ? 0 : row.shapeLabel;
    row.center = QPointF(300, 300);
    const int step = steps();
    manager.updateShapeWithInfo(row);
    EXPECT_EQ(steps(), step + 1);
    EXPECT_EQ(box->m_name, QStringLiteral("grain"));
    EXPECT_EQ(box->m_showLabel, row.showLabel);
    EXPECT_EQ(box->getCenterPt(), QPointF(300, 300));
    manager.undo();
    EXPECT_EQ(box->m_name, QStringLiteral("R1"));
    EXPECT_EQ(box->m_color, colour);
    EXPECT_EQ(box->m_showLabel, shown);
    EXPECT_EQ(box->getCenterPt(), QPointF(120, 115));

    // Calibrated, the row is in the unit: 2 µm per pixel here.
    env.calibrate(5e5, UnitUm);
    row = manager.getInfo(1);
    row.center = QPointF(400, 400);
    manager.updateShapeWithInfo(row);
    EXPECT_EQ(box->getCenterPt(), QPointF(200, 200));
    // An unknown row does nothing.
    row.index = 7;
    const int last = steps();
    manager.updateShapeWithInfo(row);
    EXPECT_EQ(steps(), last);
}

TEST_F(ManagerTest, LayerShapesComeWithoutUndoAndTheDroppedOnesAreFreed) {
    QList<ZxShape*> read;
    for (eShapeType type : {Rect, Point}) {
        std::unique_ptr<ZxShape> s = ZxShapeFactory::createShape(type);
        s->setPt(0, {50, 50});
        if (type == Rect) s->setPt(1, {80, 90});
        s->m_name = QStringLiteral("kept");
        read << s.release();
    }
    manager.addExifShapes(read);
    EXPECT_EQ(messages,
              (std::vector<Msg>{{MsgItemAdded, 0}, {MsgItemAdded, 1}, {MsgCurrentChanged, -1}}));
    EXPECT_EQ(manager.m_curShape, read[1]);
    EXPECT_EQ(names(), (QStringList{"kept", "kept"}));
    EXPECT_EQ(steps(), 0);
    messages.clear();
    manager.addExifShapes({});
    EXPECT_TRUE(messages.empty());
    // Copies belong to the caller and keep a text box's text.
    ZxShape* note = add(Text, {{10, 10}, {90, 40}});
    note->setText(QStringLiteral("slide 4"));
    QList<ZxShape*> copies;
    manager.getShapeList(copies);
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies[2]->getText(), QStringLiteral("slide 4"));
    EXPECT_NE(copies[2], note);
    qDeleteAll(copies);
}

// A shape that only a dropped command still named goes with that command.
struct CountedPoint : ZxPoint {
    explicit CountedPoint(int& gone) : m_gone(gone) {}
    ~CountedPoint() override { ++m_gone; }
    int& m_gone;
};

TEST_F(ManagerTest, CommandsFreeTheShapesOnlyTheyHeld) {
    int gone = 0;
    const auto counted = [&](QPointF at) {
        auto* s = new CountedPoint(gone);
        s->setPt(0, at);
        manager.addShape(s);
        return s;
    };
    counted({10, 10});
    manager.undo();  // out of the list, held by its add
    EXPECT_EQ(gone, 0);
    counted({20, 20});  // the undone add is dropped
    EXPECT_EQ(gone, 1);
    manager.rmShape();  // the current one, held by its add and the removal
    manager.undo();
    manager.redo();
    EXPECT_EQ(gone, 1);
    manager.undoStack()->clear();
    EXPECT_EQ(gone, 2);
    // Destroyed without undo: held shapes go when the history is cleared.
    counted({30, 30});
    counted({40, 40});
    manager.rmAllObjects();
    EXPECT_EQ(gone, 2);
    manager.undoStack()->clear();
    EXPECT_EQ(gone, 4);
}

TEST_F(ManagerTest, ScaleBarAndCalibrationLine) {
    env.calibrate(1e6, UnitMm);  // 1000 pixels per mm
    manager.setScaleBar(0.1f, UnitMm);
    ASSERT_EQ(manager.m_shapes.size(), 1);
    auto* bar = dynamic_cast<ZxScaleBar*>(manager.m_shapes[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->m_length, 100, 1e-3);
    EXPECT_EQ(bar->getPt(0), QPointF(500, 400));
    EXPECT_EQ(steps(), 1);

    manager.enableCalibration(true);
    ZxShape* line = manager.calibShape();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_pts, (QList<QPointF>{{200, 400}, {800, 400}}));
    EXPECT_EQ(manager.m_curShape, line);
    EXPECT_FALSE(manager.m_shapes.contains(line));
    QSignalSpy lengths(&manager, &ZxMeasureManager::calibrationLengthChanged);
    QPixmap canvas(100, 100);
    for (int i = 0; i < 2; ++i) {
        QPainter painter(&canvas);
        manager.paint(painter);
    }
    ASSERT_EQ(lengths.count(), 2);
    EXPECT_DOUBLE_EQ(lengths[1][0].toDouble(), 600);
    // The delete key never removes it; a double click on it opens nothing.
    manager.rmShape();
    EXPECT_EQ(manager.calibShape(), line);
    EXPECT_FALSE(doubleClick({500, 400}));
    messages.clear();
    manager.enableCalibration(false);
    EXPECT_EQ(manager.calibShape(), nullptr);
    EXPECT_EQ(manager.m_curShape, nullptr);
    EXPECT_EQ(messages, (std::vector<Msg>{{MsgCurrentChanged, -1}}));
}

// A shape being drawn goes, without a redo entry, on undo, a tool change or
// a selection change; later presses never reach another shape.
TEST_F(ManagerTest, DrawingIsCancelledByUndoToolAndSelectionChanges) {
    ZxShape* done = rect(600, 600);
    const QList<QPointF> kept = done->m_pts;
    const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
        {"undo", [&] { manager.undo(); }},
        {"tool", [&] { manager.setMeasureMode(ModeEllipse); }},
        {"row click", [&] { manager.choseShape(0, false); }},
        {"range", [&] { manager.choseShape(0, 0); }},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.first);
        manager.setMeasureMode(ModeRect);
        press({100, 100});
        moveTo({150, 150});
        ASSERT_EQ(manager.m_shapes.size(), 2);
        c.second();
        EXPECT_EQ(manager.m_shapes, QList<ZxShape*>{done});
        EXPECT_EQ(manager.m_createState, 0);
        EXPECT_EQ(manager.drawingShape(), nullptr);
        EXPECT_FALSE(manager.undoStack()->canRedo());
        EXPECT_EQ(steps(), 1);
        manager.setMeasureMode(ModeRect);
        press({300, 300});  // a new shape, not the finished one
        EXPECT_EQ(done->m_pts, kept);
        EXPECT_EQ(manager.m_shapes.size(), 2);
        manager.undo();
    }
}

TEST_F(ManagerTest, FlipsMirrorEveryShapeAndTheCurrentTypeDefaultsToRect) {
    EXPECT_EQ(manager.getCurShapeType(), 0);
    ZxShape* hidden = add(Point, {{10, 20}});
    hidden->m_visible = false;
    hidden->m_lock = true;
    manager.hFlip();
    EXPECT_EQ(hidden->getPt(0), QPointF(989, 20));
    manager.vFlip();
    EXPECT_EQ(hidden->getPt(0), QPointF(989, 779));
    EXPECT_EQ(manager.getCurShapeType(), Point);
    EXPECT_TRUE(manager.hasShape());
    EXPECT_FALSE(manager.hasCrossLine());
}

}  // namespace
}  // namespace measuretest
