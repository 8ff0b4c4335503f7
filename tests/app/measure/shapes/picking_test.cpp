// Picking across every class: a visible, unlocked shape is hit on its body,
// its handles and its label; a hidden or locked one on none of them, also
// the classes whose body tests are bands or squares of their own.
#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

// One row of the picking table: how to build the shape, a spot on its body, and which of its
// handle squares to try.
struct PickCase {
    eShapeType type;
    QList<QPointF> pts;
    QPointF body;
    int resizeHandle;  // a handle that resizes, -1 for a class that never resizes
};

// The body spots mostly lie on an outline, not inside it. For Circle2Pt the two points are the
// ends of a diameter: centre (300,275) and radius 125 put the top at (300,150). Circle3Pt has its
// centre at (300,300) and radius 100, so (300,400) is the bottom, away from the three points
// drawn. For TwoCircles the spot is halfway between the two centres.
const PickCase kPickCases[] = {
    {Rect, {{200, 200}, {400, 350}}, {300, 200}, 7},
    {Ellipse, {{200, 200}, {400, 350}}, {300, 200}, 7},
    {Polygon, {{200, 200}, {400, 220}, {300, 400}}, {300, 210}, 1},
    {HLine, {{200, 300}, {400, 300}}, {300, 300}, 1},
    {VLine, {{300, 200}, {300, 400}}, {300, 300}, 1},
    {ArbLine, {{200, 200}, {400, 350}}, {300, 275}, 1},
    {Arrow, {{200, 200}, {400, 350}}, {300, 275}, 1},
    {Point, {{300, 300}}, {300, 300}, -1},
    {Circle, {{300, 300}, {380, 300}}, {300, 220}, 1},
    {Circle2Pt, {{200, 200}, {400, 350}}, {300, 150}, 0},
    {Circle3Pt, {{200, 300}, {300, 200}, {400, 300}}, {300, 400}, 2},
    {Curve, {{200, 200}, {260, 240}, {330, 230}, {400, 300}}, {230, 220}, -1},
    {CrossHLine, {{0, 300}, {1000, 300}}, {500, 300}, -1},
    {CrossVLine, {{300, 0}, {300, 800}}, {300, 400}, -1},
    {Angle, {{200, 200}, {300, 300}, {400, 200}}, {250, 250}, 0},
    {Angle4Pt, {{200, 200}, {300, 200}, {250, 300}, {250, 400}}, {250, 200}, 1},
    {Parallel, {{200, 200}, {400, 200}, {200, 300}, {400, 300}}, {300, 200}, 1},
    {TwoParallels,
     {{200, 200},
      {400, 200},
      {200, 240},
      {400, 240},
      {200, 400},
      {400, 400},
      {200, 440},
      {400, 440}},
     {300, 200},
     1},
    {Vertical, {{200, 200}, {400, 200}, {300, 350}}, {300, 200}, 2},
    {Vertical4Pt, {{200, 200}, {400, 200}, {300, 250}, {300, 400}}, {300, 300}, 3},
    {Annulus, {{300, 300}, {380, 300}, {300, 450}}, {300, 220}, 1},
    {TwoCircles, {{200, 300}, {250, 300}, {500, 300}, {560, 300}}, {350, 300}, 1},
    {TwoCircles3Pt,
     {{150, 300}, {200, 250}, {250, 300}, {450, 300}, {500, 250}, {550, 300}},
     {200, 350},
     0},
    {Arc, {{400, 300}, {300, 200}, {200, 300}}, {300, 200}, 1},
    {Text, {{200, 200}, {400, 300}}, {300, 250}, 7},
    {ScaleBar, {{300, 300}}, {300, 305}, -1},
    {CalibrationLine, {{200, 300}, {400, 300}}, {300, 300}, 0},
};

using PickTest = ShapeTest;

TEST_F(PickTest, OnlyVisibleUnlockedShapesArePicked) {
    // The table must have CrossVLine + 1 rows, so a rise in that enum value calls for a new row
    // here.
    ASSERT_EQ(std::size(kPickCases), size_t(CrossVLine + 1));
    for (const PickCase& c : kPickCases) {
        SCOPED_TRACE(c.type);
        for (const int state : {0, 1, 2}) {  // as drawn, hidden, locked
            SCOPED_TRACE(state);
            std::unique_ptr<ZxShape> shape = makeShape(c.type, c.pts);
            // Showing the labels that the class itself names gives the label check below something
            // to click on.
            shape->m_showLabel = shape->m_shapeLabel;
            shape->m_visible = state != 1;
            shape->m_lock = state == 2;
            const bool pickable = state == 0;
            // The squares are taken in every state, so a hidden or locked shape is tried at its
            // real handle places and not just passed over.
            const QList<QRectF> squares = shape->getResizeRects();
            EXPECT_EQ(shape->isMoved(c.body), pickable);
            if (c.resizeHandle >= 0) {
                // This stops the test before an index past the end of the list is used in the next
                // line.
                ASSERT_LT(c.resizeHandle, squares.size());
                EXPECT_EQ(shape->isResized(squares[c.resizeHandle].center()), pickable);
            }
            if (!pickable) {
                // When the shape may not be picked, every square is tried, including those of
                // classes whose row has -1.
                for (const QRectF& square : squares)
                    EXPECT_FALSE(shape->isResized(square.center()));
            }
            const QRectF label = shape->getLabelUpdateRect();
            // A shape without a label gives an empty rectangle and has nothing to try.
            if (!label.isEmpty()) {
                EXPECT_EQ(shape->isLabelMoved(label.center()), pickable);
            }
        }
    }
}

// A shape out of the way of the click is not hit either, whatever its state.
TEST_F(PickTest, ClicksAwayFromTheShapeMissIt) {
    for (const PickCase& c : kPickCases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<ZxShape> shape = makeShape(c.type, c.pts);
        shape->getResizeRects();
        // Both spots lie below all the shapes in the table and away from the cross-hairs, which
        // run the whole way along x = 300 and y = 300.
        for (const QPointF away : {QPointF(900, 750), QPointF(20, 780)}) {
            EXPECT_FALSE(shape->isMoved(away));
            EXPECT_FALSE(shape->isResized(away));
            EXPECT_FALSE(shape->isLabelMoved(away));
        }
    }
}

}  // namespace
}  // namespace measuretest
