// The three circles: their answers as a table, the circumcentre against an
// independent solution, the measures with pi = 3.1415926, the centre handle
// that moves and the others that resize, the ring band and the label stack.
#include <random>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

using CircleTest = ShapeTest;

// Radius of the circle through (100, 100), (110, 100) and (100, 110): its centre (105, 105) is 5
// away on both axes, so the radius is the root of 25 + 25, the diameter 14.14 and the area pi *
// 50.
const double kRoot50 = std::sqrt(50.0);

// Measures stay at -1 until the last point is set. Three points on a line are complete but make no
// circle, so they answer 0 and still show a label, "Dia:0.00px ". The handles are the given
// points, and the two-point and three-point circles add their centre once complete; for points on
// a line that extra handle falls on the first point.
TEST_F(CircleTest, EveryClassAnswersItsMeasuresPointsLabelsAndHandles) {
    const Answers cases[] = {
        {"centre and rim",
         Circle,
         {{100, 100}, {103, 104}},
         -1,
         -1,
         31.415926,
         78.539815,
         10,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {100, 100},
         {100, 100},
         {"Dia:10.00px "},
         {{100, 100}, {103, 104}}},
        {"centre only",
         Circle,
         {{100, 100}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {},
         {{100, 100}}},
        {"diameter ends",
         Circle2Pt,
         {{10, 10}, {16, 18}},
         -1,
         -1,
         kShapePi * 10,
         kShapePi * 25,
         10,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {13, 14},
         {13, 14},
         {"Dia:10.00px "},
         {{10, 10}, {16, 18}, {13, 14}}},
        {"one diameter end",
         Circle2Pt,
         {{10, 10}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {},
         {{10, 10}}},
        {"three rim points",
         Circle3Pt,
         {{100, 100}, {110, 100}, {100, 110}},
         -1,
         -1,
         kShapePi * 2 * kRoot50,
         kShapePi * 50,
         2 * kRoot50,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {105, 105},
         {100, 100},
         {"Dia:14.14px "},
         {{100, 100}, {110, 100}, {100, 110}, {105, 105}}},
        {"collinear rim points",
         Circle3Pt,
         {{10, 10}, {11, 11}, {12, 12}},
         -1,
         -1,
         0,
         0,
         0,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 10},
         {"Dia:0.00px "},
         {{10, 10}, {11, 11}, {12, 12}, {10, 10}}},
        {"two rim points",
         Circle3Pt,
         {{10, 10}, {30, 10}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {},
         {{10, 10}, {30, 10}}},
    };
    for (const Answers& a : cases) checkAnswers(a);

    // The rim point is 3 across and 4 down from the centre, so the radius is 5 and the rectangle
    // is a square of side 10 starting at 95.
    std::unique_ptr<ZxShape> circle = makeShape(Circle, {{100, 100}, {103, 104}});
    EXPECT_EQ(circle->getDrawRect(), QRectF(95, 95, 10, 10));
    EXPECT_EQ(makeShape(Circle3Pt, {{0, 0}, {1, 1}, {2, 2}})->getDrawRect(), QRectF(0, 0, 0, 0));
}

// The fixed seed repeats the same triangles on a given standard library, so a failure can be
// reproduced.
TEST_F(CircleTest, TheThreePointCentreIsTheCircumcentre) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    int checked = 0;
    while (checked < 200) {
        const QPointF a(coordinate(random), coordinate(random));
        const QPointF b(coordinate(random), coordinate(random));
        const QPointF c(coordinate(random), coordinate(random));
        const QPointF u = b - a, v = c - a;
        // The cross product is twice the triangle's area. Near zero the centre moves far off and
        // rounding swamps the comparison. Skipped triples are not counted, so 200 are still
        // checked.
        if (std::abs(u.x() * v.y() - u.y() * v.x()) < 100) continue;  // nearly collinear
        ++checked;
        Zx3PtCircle circle;
        // Setting the point at index size() appends it, so the three go in as a, b, c.
        for (const QPointF& p : {a, b, c}) circle.setPt(circle.m_pts.size(), p);
        const QPointF truth = circumcentre(a, b, c);
        // The tolerance grows with the radius for large circles but never drops below 1e-7 for
        // small ones.
        const double scale = std::max(1.0, distance(truth, a));
        EXPECT_LT(distance(circle.getCenter(), truth), 1e-7 * scale);
        // The diameter is held against the distances to b and to c, since a wrong centre would not
        // lie equally far from both.
        EXPECT_NEAR(circle.getDiameter(), 2 * distance(truth, b), 1e-7 * scale);
        EXPECT_NEAR(circle.getDiameter(), 2 * distance(truth, c), 1e-7 * scale);
        // The shortened pi has to be repeated here: it differs from the full value by about 2
        // parts in 10^8, far more than the few last-place units EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(circle.getPerimeter(), 3.1415926 * circle.getDiameter());
        EXPECT_DOUBLE_EQ(circle.getArea(),
                         3.1415926 * circle.getDiameter() * circle.getDiameter() / 4);
    }
    // This circle has no points of its own: isCollinear() and calcCenter() answer from their
    // arguments alone.
    Zx3PtCircle circle;
    EXPECT_TRUE(circle.isCollinear({0, 0}, {1, 1}, {2, 2}));
    // Two equal points span no triangle with any third, so they count as collinear.
    EXPECT_TRUE(circle.isCollinear({5, 5}, {5, 5}, {9, 1}));
    EXPECT_FALSE(circle.isCollinear({0, 0}, {10, 0}, {0, 10}));
    // On a line there is no centre to find, and the first point is returned in its place. That is
    // where the fourth handle of the collinear row in the table comes from.
    EXPECT_EQ(circle.calcCenter({3, 4}, {6, 8}, {9, 12}), QPointF(3, 4));
}

// The circles' measures are all -1 until the shape is complete, so a
// half-drawn circle shows no area.
TEST_F(CircleTest, AnIncompleteCircleHasNoMeasures) {
    for (const eShapeType type : {Circle, Circle2Pt, Circle3Pt}) {
        SCOPED_TRACE(type);
        std::unique_ptr<ZxShape> circle = makeShape(type, {{50, 50}});
        // A three-point circle is still incomplete with two points, so it is tested one step short
        // of done, like the others.
        if (type == Circle3Pt) circle->setPt(1, QPointF(80, 50));
        for (const double measure :
             {circle->getDiameter(), circle->getPerimeter(), circle->getArea()})
            EXPECT_EQ(measure, -1);
        tagShapeItem item;
        circle->getInfo(0, &item);
        // The item only has to stay negative here, whereas the getters above must answer exactly
        // -1.
        EXPECT_LT(item.area, 0);
        EXPECT_LT(item.perimeter, 0);
        // Even the point already placed is no hit; the centre handle moves a circle only once it
        // is complete.
        EXPECT_FALSE(circle->isMoved(QPointF(50, 50)));
        EXPECT_EQ(circle->getLabelUpdateRect(), QRectF(0, 0, 0, 0));
    }
}

TEST_F(CircleTest, TheCentreHandleMovesAndTheOthersResize) {
    // All three describe one circle, radius 80 around (300, 300), so the ring checks below fit
    // every row. The centre is handle 0 where it is the first given point, and otherwise comes
    // after the given points, as 2 or 3.
    const struct {
        eShapeType type;
        QList<QPointF> pts;
        QPointF centre;
        int centreHandle;
    } cases[] = {
        {Circle, {{300, 300}, {380, 300}}, {300, 300}, 0},
        {Circle2Pt, {{220, 300}, {380, 300}}, {300, 300}, 2},
        {Circle3Pt, {{220, 300}, {300, 220}, {380, 300}}, {300, 300}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<ZxShape> circle = makeShape(c.type, c.pts);
        circle->getResizeRects();
        EXPECT_EQ(circle->getResizeHandleIndex(c.centre), c.centreHandle);
        // The ring does not reach the centre; the centre handle does.
        EXPECT_FALSE(circle->getUpdateRegion(5).contains(c.centre.toPoint()));
        EXPECT_TRUE(circle->isMoved(c.centre));
        EXPECT_FALSE(circle->isResized(c.centre));
        for (const QPointF& p : c.pts) {
            // Applies to the centre-and-rim circle alone, whose first point is the centre and
            // therefore moves the shape instead of resizing it.
            if (p == c.centre) continue;
            EXPECT_TRUE(circle->isResized(p)) << p.x() << "," << p.y();
        }
        // The ring: hit on the circle line, not between it and the centre.
        EXPECT_TRUE(circle->isMoved(QPointF(300, 380)));
        // 4 inside the line and within the band of 5; the misses below lie 40 inside and 10
        // outside it.
        EXPECT_TRUE(circle->isMoved(QPointF(300, 224)));
        EXPECT_FALSE(circle->isMoved(QPointF(300, 340)));
        EXPECT_FALSE(circle->isMoved(QPointF(300, 390)));
    }
}

TEST_F(CircleTest, TheRingBandIsAboutTwiceTheToleranceWide) {
    // The diameter from x = 100 to 500 puts the centre at (300, 300) with radius 200.
    std::unique_ptr<ZxShape> circle = makeShape(Circle2Pt, {{100, 300}, {500, 300}});
    const QRegion ring = circle->getUpdateRegion(5);
    for (int r = 180; r <= 220; ++r) {
        // One probe goes to the right and one straight up, so a ring that is off in only one
        // direction shows.
        const QPoint p(300 + r, 300);
        const QPoint q(300, 300 - r);
        const bool expected = r >= 195 && r < 205;
        // The radii next to the band's limits, 194, 195, 204 and 205, are left unchecked, because
        // rounding to whole pixels may put them on either side. The rest must match exactly: 196
        // to 203 inside, up to 193 and from 206 outside.
        if (r <= 193 || r >= 206 || (r >= 196 && r <= 203)) {
            EXPECT_EQ(ring.contains(p), expected) << r;
            EXPECT_EQ(ring.contains(q), expected) << r;
        }
    }
}

TEST_F(CircleTest, ShownLabelsStackAreaPerimeterDiameter) {
    std::unique_ptr<ZxShape> circle = makeShape(Circle, {{300, 300}, {300, 350}});
    circle->m_showLabel = LabelBitArea | LabelBitPerimeter | LabelBitDiameter;
    // The radius is 50: area pi * 2500, perimeter pi * 100, diameter 100.
    const QStringList lines = {QString::fromUtf8("Ar:7853.98px² "), "Per:314.16px ",
                               "Dia:100.00px "};
    EXPECT_EQ(circle->getLabelUpdateRect(), expectedLabelBox(*circle, lines));
    // The second argument is the row in the stack, counted from 0, so the diameter line is row 2
    // when all three are shown.
    EXPECT_EQ(circle->getLabelRect(lines[2], 2).bottom(),
              expectedLabelLine(*circle, lines[2], 2).bottom());
    circle->m_showLabel = LabelBitPerimeter;
    EXPECT_EQ(circle->getLabelUpdateRect(), expectedLabelBox(*circle, {"Per:314.16px "}));
    circle->m_showLabel = 0;
    EXPECT_EQ(circle->getLabelUpdateRect(), QRectF(0, 0, 0, 0));

    // Calibrated: 0.5 micrometres a pixel.
    env.calibrate(2e6, UnitUm);
    // The circle was built before the calibration, so the scale is applied when an answer is asked
    // for and not when points are set: 100 pixels now read 50.00um.
    circle->m_showLabel = LabelBitDiameter;
    EXPECT_EQ(circle->getLabelUpdateRect(), expectedLabelBox(*circle, {"Dia:50.00um "}));
    tagShapeItem item;
    circle->getInfo(0, &item);
    EXPECT_DOUBLE_EQ(item.diameter, 50);
    // An area scales with the square of the pixel size: radius 25 in place of 50 gives a quarter
    // of the pixel area.
    EXPECT_DOUBLE_EQ(item.area, 3.1415926 * 25 * 25);
    // Positions are converted as well: 300 pixels at 0.5 become 150.
    EXPECT_EQ(item.center, QPointF(150, 150));
}

}  // namespace
}  // namespace measuretest
