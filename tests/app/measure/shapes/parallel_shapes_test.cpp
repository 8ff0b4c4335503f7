// The parallel and perpendicular shapes: their answers as a table with the
// constrained points as drawn, feet and distances against vector
// projection, the constraints after every handle drag, the pairing of two
// parallels drawn in opposite directions (upright lines too), the segments
// hit, and the dashed extensions painted.
#include <random>

#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

using ParallelTest = ShapeTest;

// A row gives the points as drawn, the measures, the bounds as x, y, width and height, the middle
// of the distance line, the labels, and last the points after the constraint. In the first row the
// fourth point (90,55) is projected onto the level line through (30,40) and becomes (90,40). The
// distance line then runs from (50,0) to (50,40). For two parallels the distance lies between the
// centre lines: heights 120 and 330 give 210.
TEST_F(ParallelTest, EveryClassAnswersItsMeasuresPointsLabelsAndHandles) {
    const ShapeAnswers cases[] = {
        {"parallel lines, the fourth point constrained",
         Parallel,
         {{0, 0}, {100, 0}, {30, 40}, {90, 55}},
         {{Measure::Distance, 40}},
         {0, 0, 100, 40},
         {50, 20},
         {"Dist:40.00px "},
         {{0, 0}, {100, 0}, {30, 40}, {90, 40}}},
        {"parallel lines, upright",
         Parallel,
         {{10, 0}, {10, 100}, {60, 30}, {75, 80}},
         {{Measure::Distance, 50}},
         {10, 0, 50, 100},
         {35, 50},
         {"Dist:50.00px "},
         {{10, 0}, {10, 100}, {60, 30}, {60, 80}}},
        {"parallel lines, three points",
         Parallel,
         {{0, 0}, {100, 0}, {30, 40}},
         {},
         {0, 0, 100, 40},
         {0, 0},
         {},
         {{0, 0}, {100, 0}, {30, 40}}},
        {"two parallels, the second line drawn backwards",
         TwoParallels,
         {{100, 100},
          {300, 100},
          {300, 140},
          {100, 150},
          {100, 300},
          {300, 310},
          {100, 360},
          {300, 355}},
         {{Measure::Distance, 210}},
         {100, 100, 200, 260},
         {200, 225},
         {"Dist:210.00px "},
         {{100, 100},
          {300, 100},
          {300, 140},
          {100, 140},
          {100, 300},
          {300, 300},
          {100, 360},
          {300, 360}}},
        {"perpendicular",
         Vertical,
         {{0, 0}, {10, 10}, {0, 10}},
         {{Measure::Distance, std::sqrt(50.0)}},
         {0, 0, 10, 10},
         {2.5, 7.5},
         {"Dist:7.07px "},
         {{0, 0}, {10, 10}, {0, 10}}},
        {"four-point perpendicular: the segments' own lengths",
         Vertical4Pt,
         {{0, 0}, {30, 0}, {10, 5}, {25, 20}},
         {{Measure::Length, 30}, {Measure::Length2, 15}},
         {0, 0, 30, 20},
         {0, 0},
         {"Len2:15.00px ", "Len1:30.00px "},
         {{0, 0}, {30, 0}, {10, 5}, {10, 20}}},
        {"four-point perpendicular, slanted",
         Vertical4Pt,
         {{0, 0}, {10, 10}, {10, 0}, {20, 0}},
         {{Measure::Length, std::sqrt(200.0)}, {Measure::Length2, std::sqrt(50.0)}},
         {0, -5, 15, 15},
         {0, 0},
         {"Len2:7.07px ", "Len1:14.14px "},
         {{0, 0}, {10, 10}, {10, 0}, {15, -5}}},
        {"four-point perpendicular, first line only",
         Vertical4Pt,
         {{0, 0}, {30, 0}},
         {{Measure::Length, 30}},
         {0, 0, 30, 0},
         {0, 0},
         {},
         {{0, 0}, {30, 0}}},
    };
    for (const ShapeAnswers& a : cases) checkShapeAnswers(a);

    EXPECT_EQ(makeShape(Vertical, {{0, 0}, {10, 10}, {0, 10}})->getDistPt(0), QPointF(5, 5));
    // The second line must run along (1,-1), so its end (20,0) is projected to (15,-5). The foot
    // (5,5) is where the two lines cross, here outside the second segment, on its extension.
    std::unique_ptr<ZxShape> slanted = makeShape(Vertical4Pt, {{0, 0}, {10, 10}, {10, 0}, {20, 0}});
    EXPECT_EQ(slanted->getDistPt(0), QPointF(5, 5));
    std::unique_ptr<ZxShape> parallel = makeShape(Parallel, {{0, 0}, {100, 0}, {30, 40}, {90, 55}});
    EXPECT_EQ(parallel->getDistPt(0), QPointF(50, 0));
    EXPECT_EQ(parallel->getDistPt(1), QPointF(50, 40));
    // Dragging the second line's first point slides it along its line.
    parallel->setPt(2, QPointF(35, 70));
    // The drag asked for (35,70), but only its part along the line counts, so the spacing of 40
    // cannot be changed by this handle.
    EXPECT_EQ(parallel->getPt(2), QPointF(35, 40));
    EXPECT_DOUBLE_EQ(parallel->getDistance(), 40);
}

// Every derived point against vector projection, after random drags of
// random handles: the lines stay parallel (or perpendicular), where they
// lie stays, and the distances with them.
TEST_F(ParallelTest, ConstraintsHoldAfterEveryHandleDrag) {
    // The fixed seed repeats the same drags on every run, so a failure can be reproduced.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(50, 950);
    auto point = [&] { return QPointF(coordinate(random), coordinate(random)); };
    auto cross = [](const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); };
    auto dot = [](const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); };
    // The signed offset of p from the line through a along u.
    auto offset = [&](const QPointF& p, const QPointF& a, const QPointF& u) {
        // With u = (100,0), a = (0,0) and p = (30,40) this gives 100 * 40 / 100 = 40; a point on
        // the other side of the line gives a negative value.
        return cross(u, p - a) / std::hypot(u.x(), u.y());
    };
    for (const eShapeType type : {Parallel, TwoParallels, Vertical, Vertical4Pt}) {
        SCOPED_TRACE(type);
        for (int shapes = 0; shapes < 20; ++shapes) {
            const int count = type == TwoParallels ? 8 : type == Vertical ? 3 : 4;
            QList<QPointF> drawn;
            for (int i = 0; i < count; ++i) drawn << point();
            std::unique_ptr<ZxShape> shape = makeShape(type, drawn);
            // The direction, distance and foot are taken before the first drag. The checks below
            // compare against them, so slow drift over the drags shows up as well as a single
            // wrong step.
            const QPointF u = shape->getPt(1) - shape->getPt(0);
            const double distance0 = shape->getDistance();
            const QPointF foot0 = shape->getDistPt(0);
            for (int drag = 0; drag < 30; ++drag) {
                const int index = std::uniform_int_distribution<int>(0, count - 1)(random);
                // The drags build on one another: each one starts from the points that the
                // previous one left.
                shape->setPt(index, point());
                const QList<QPointF>& p = shape->m_pts;
                ASSERT_EQ(p.size(), count);
                const double tolerance = 1e-7 * 1000;
                switch (type) {
                    case Parallel: {
                        // Dividing by the length of u leaves the part of the first segment that is
                        // across the old direction. The allowance grows with the segment's own
                        // length, so it bounds the change of angle, not a fixed number of pixels.
                        EXPECT_NEAR(cross(p[1] - p[0], u) / std::hypot(u.x(), u.y()), 0,
                                    1e-7 * std::hypot(p[1].x() - p[0].x(), p[1].y() - p[0].y()));
                        EXPECT_NEAR(offset(p[3], p[2], u), 0, tolerance);
                        const QPointF d0 = (p[0] + p[1]) / 2;
                        EXPECT_LT(distance(shape->getDistPt(0), d0), tolerance);
                        // The distance line starts in the middle of the first segment and ends at
                        // its foot on the second line, even where that foot is beyond the second
                        // segment's ends.
                        EXPECT_LT(distance(shape->getDistPt(1), projectedFoot(d0, p[2], u)),
                                  tolerance);
                        EXPECT_NEAR(shape->getDistance(), distance0, tolerance);
                        break;
                    }
                    case TwoParallels: {
                        for (int line = 1; line < 4; ++line)
                            EXPECT_NEAR(offset(p[2 * line + 1], p[2 * line], u), 0, tolerance);
                        // Each centre line lies midway between its two lines.
                        for (int pair = 0; pair < 2; ++pair) {
                            // Offsets are signed and measured from the first line, so their mean
                            // is the offset of the centre line: 0 and 40 give 20. Pair 0 uses
                            // points 0 and 2 with extern points 0 and 1, pair 1 uses points 4 and
                            // 6 with extern points 2 and 3.
                            const double mid =
                                (offset(p[4 * pair], p[0], u) + offset(p[4 * pair + 2], p[0], u)) /
                                2;
                            EXPECT_NEAR(offset(shape->getExternPt(2 * pair), p[0], u), mid,
                                        tolerance);
                            EXPECT_NEAR(offset(shape->getExternPt(2 * pair + 1), p[0], u), mid,
                                        tolerance);
                        }
                        EXPECT_NEAR(shape->getDistance(), distance0, tolerance);
                        break;
                    }
                    case Vertical: {
                        // All three points of this shape move freely, so the foot and distance are
                        // worked out from the current points and not compared with those from
                        // before the drags.
                        const QPointF foot = projectedFoot(p[2], p[0], p[1] - p[0]);
                        EXPECT_LT(distance(shape->getDistPt(0), foot), tolerance);
                        EXPECT_NEAR(shape->getDistance(), std::abs(offset(p[2], p[0], p[1] - p[0])),
                                    tolerance);
                        break;
                    }
                    default: {
                        // The dot product over the length of u is the part of the second segment
                        // that runs along the first, which is zero for a right angle.
                        EXPECT_NEAR(dot(p[3] - p[2], u) / std::hypot(u.x(), u.y()), 0, tolerance);
                        EXPECT_NEAR(offset(p[1], p[0], u), 0, tolerance);
                        // Drags only slide the ends along their two lines, so the crossing of the
                        // lines stays put while the two lengths follow the ends.
                        EXPECT_LT(distance(shape->getDistPt(0), foot0), tolerance);
                        EXPECT_DOUBLE_EQ(shape->getLength(), distance(p[0], p[1]));
                        EXPECT_DOUBLE_EQ(shape->getLength2(), distance(p[2], p[3]));
                        break;
                    }
                }
            }
        }
    }
}

// Lines drawn in opposite directions pair their ends crosswise, upright
// lines included, so the centre line runs along the lines.
TEST_F(ParallelTest, TwoParallelsPairTheirEndsByDirection) {
    // In the horizontal, opposite row, p0 = (100,100) pairs with p3 = (100,140) and gives
    // (100,120). Pairing p0 with p2 and p1 with p3 instead would put both ends at (200,120), and
    // the centre line would shrink to a point.
    const struct {
        const char* what;
        QList<QPointF> first;  // p0 p1 p2 p3
        QPointF e0, e1;
    } cases[] = {
        {"horizontal, same way",
         {{100, 100}, {300, 100}, {100, 140}, {300, 140}},
         {100, 120},
         {300, 120}},
        {"horizontal, opposite",
         {{100, 100}, {300, 100}, {300, 140}, {100, 140}},
         {100, 120},
         {300, 120}},
        {"upright, same way",
         {{100, 100}, {100, 300}, {150, 100}, {150, 300}},
         {125, 100},
         {125, 300}},
        {"upright, opposite",
         {{100, 100}, {100, 300}, {150, 300}, {150, 100}},
         {125, 100},
         {125, 300}},
        {"slanted, opposite",
         {{100, 100}, {200, 200}, {300, 200}, {200, 100}},
         {150, 100},
         {250, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QPointF> pts = c.first;
        // The second pair is built from the first line's own vector, so it is parallel already and
        // only completes the eight points.
        pts << QPointF(400, 400) << QPointF(400, 400) + (c.first[1] - c.first[0])
            << QPointF(420, 500) << QPointF(420, 500) + (c.first[1] - c.first[0]);
        std::unique_ptr<ZxShape> shape = makeShape(TwoParallels, pts);
        EXPECT_LT(distance(shape->getExternPt(0), c.e0), 1e-9);
        EXPECT_LT(distance(shape->getExternPt(1), c.e1), 1e-9);
        // After the first line's end is dragged, the distance line starts
        // at the new middle of the first centre line.
        shape->setPt(3, shape->getPt(3) + (c.first[1] - c.first[0]) * 0.25);
        const QPointF middle = (shape->getExternPt(0) + shape->getExternPt(1)) / 2;
        EXPECT_LT(distance(shape->getDistPt(0), middle), 1e-9);
    }
}

TEST_F(ParallelTest, CompleteShapesAreHitOnTheirSegments) {
    // Besides the drawn segments, the distance line and some extensions are hit. For the parallel
    // row the foot is (200,200), left of the second segment, so (275,200) on the extension hits.
    // In the last row the lines cross at (400,100): (400,150) hits on the second line's extension,
    // but (350,100) on the first line's does not. The area between lines is not filled, as
    // (200,110) shows.
    const HitCase cases[] = {
        {Parallel,
         {{100, 100}, {300, 100}, {350, 200}, {450, 200}},
         {{200, 100}, {400, 200}, {200, 150}, {275, 200}},
         {{250, 150}, {100, 200}}},
        {TwoParallels,
         {{100, 100},
          {300, 100},
          {100, 140},
          {300, 140},
          {100, 300},
          {300, 300},
          {100, 340},
          {300, 340}},
         {{200, 100}, {200, 120}, {200, 320}, {200, 220}},
         {{150, 220}, {200, 110}}},
        {Vertical, {{100, 100}, {300, 100}, {200, 300}}, {{150, 100}, {200, 200}}, {{150, 200}}},
        {Vertical4Pt,
         {{100, 100}, {300, 100}, {400, 200}, {400, 300}},
         {{200, 100}, {400, 250}, {400, 150}},
         {{350, 100}, {300, 250}}},
    };
    for (const HitCase& c : cases) {
        checkHits(c);
        // Without its last point a shape is incomplete and must report -1 as its distance.
        EXPECT_EQ(makeShape(c.type, c.pts.mid(0, c.pts.size() - 1))->getDistance(), -1);
    }
}

using ParallelPaintTest = PaintTest;

TEST_F(ParallelPaintTest, FeetOutsideASegmentShowItsDashedExtension) {
    // The probed lines stop 5 pixels short of the segments' ends, so that ink from a crossing or
    // adjoining line is not counted. In the four-point rows the lines cross at (250,100), which
    // leaves a gap from x = 150 on the first line and one down to y = 150 on the second.
    const struct {
        const char* what;
        eShapeType type;
        QList<QPointF> pts;
        QLineF dashed;
        QLineF solid;
    } cases[] = {
        {"parallel: midpoint to foot",
         Parallel,
         {{50, 100}, {350, 100}, {250, 200}, {350, 200}},
         {{200, 105}, {200, 195}},
         {{255, 200}, {345, 200}}},
        {"parallel: foot to the second line",
         Parallel,
         {{50, 100}, {350, 100}, {250, 200}, {350, 200}},
         {{205, 200}, {245, 200}},
         {{100, 100}, {300, 100}}},
        {"perpendicular: foot to the line",
         Vertical,
         {{50, 100}, {150, 100}, {300, 200}},
         {{155, 100}, {295, 100}},
         {{300, 105}, {300, 195}}},
        {"four-point: foot to both lines",
         Vertical4Pt,
         {{50, 100}, {150, 100}, {250, 150}, {250, 250}},
         {{155, 100}, {245, 100}},
         {{250, 155}, {250, 245}}},
        {"four-point: foot to the second line",
         Vertical4Pt,
         {{50, 100}, {150, 100}, {250, 150}, {250, 250}},
         {{250, 105}, {250, 145}},
         {{60, 100}, {140, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> shape = inked(c.type, c.pts);
        shape->m_penWidth = 1;
        // Without a label, nothing but the lines is painted where the probes count.
        shape->m_showLabel = 0;
        const QImage image = paint(*shape);
        // Four changes mean at least two separate breaks or dashes on the way; a solid line and an
        // empty stretch would both give 0.
        EXPECT_GE(inkChanges(image, c.dashed.p1(), c.dashed.p2()), 4);
        // The centre of a dashed line can fall into a gap, so a second place slightly before it is
        // tried too.
        EXPECT_TRUE(near(image, c.dashed.center(), isInk) ||
                    near(image, c.dashed.pointAt(0.45), isInk));
        EXPECT_EQ(inkChanges(image, c.solid.p1(), c.solid.p2()), 0);
        // No changes would also be counted on blank paper, so ink has to be found on the solid
        // line as well.
        EXPECT_TRUE(near(image, c.solid.center(), isInk));
    }
}

}  // namespace
}  // namespace measuretest
