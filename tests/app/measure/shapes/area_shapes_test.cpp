// The rectangle, ellipse, polygon and curve: their answers as a table, the
// ellipse perimeter against the elliptic integral, polygon areas and curve
// lengths against independent sums, and their hit bands.
#include <random>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

using AreaTest = ShapeTest;

// Handles of the rectangle (10, 20) to (110, 70), in the order the index lookups rely on: column
// by column from the first corner, with the middle column at x = 60 having no entry for the centre
// (60, 45). Index 4 is therefore (60, 70), the middle of the bottom edge.
const QList<QPointF> kRectHandles = {{10, 20}, {10, 45},  {10, 70},  {60, 20},
                                     {60, 70}, {110, 20}, {110, 45}, {110, 70}};

// Takes the list by value, so std::reverse works on a copy and the shared constant or the caller's
// points keep their order. Reversing kRectHandles gives the handles of the same rectangle drawn
// from (110, 70), because both the columns and the order within them then start at the other
// corner.
QList<QPointF> reversed(QList<QPointF> list) {
    std::reverse(list.begin(), list.end());
    return list;
}

// In these rows -1 stands for a measure that the shape lacks or cannot give yet, while 0 is a real
// answer. A curve of one point or none has length 0, yet a rectangle with only its first corner
// answers -1 throughout.
TEST_F(AreaTest, EveryClassAnswersItsMeasuresPointsLabelsAndHandles) {
    const QString sq = QString::fromUtf8("²");
    // Some rows worked out: the triangle has sides 4, 3 and 5, so perimeter 12 and area 6, and its
    // centre (12, 11.5) is that of the bounding rectangle, not the centroid. Two vertices count
    // the edge there and back, 2 * 5 = 10. The curve adds 5 + 6 = 11 and has handles at its two
    // ends only. The tall ellipse spans 40 by 200, so the long axis is 200 whichever way it lies
    // or was drawn.
    const Answers cases[] = {
        {"rectangle",
         Rect,
         {{10, 20}, {110, 70}},
         100,
         50,
         300,
         5000,
         -1,
         -1,
         -1,
         {10, 20},
         {110, 70},
         {60, 45},
         {60, 20},
         {"Wid:50.00px ", "Len:100.00px "},
         kRectHandles},
        {"rectangle drawn backwards",
         Rect,
         {{110, 70}, {10, 20}},
         100,
         50,
         300,
         5000,
         -1,
         -1,
         -1,
         {110, 70},
         {10, 20},
         {60, 45},
         {60, 20},
         {"Wid:50.00px ", "Len:100.00px "},
         reversed(kRectHandles)},
        {"rectangle, first corner",
         Rect,
         {{5, 5}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {5, 5},
         {0, 0},
         {5, 5},
         {0, 0},
         {},
         {}},
        {"ellipse",
         Ellipse,
         {{0, 0}, {200, 100}},
         -1,
         -1,
         ellipsePerimeterIntegral(100, 50),
         kShapePi * 100 * 50,
         -1,
         200,
         100,
         {0, 0},
         {0, 0},
         {100, 50},
         {100, 0},
         {"DiaB:100.00px ", "DiaA:200.00px "},
         {{0, 0}, {0, 50}, {0, 100}, {100, 0}, {100, 100}, {200, 0}, {200, 50}, {200, 100}},
         5e-4},
        {"tall ellipse",
         Ellipse,
         {{50, 300}, {10, 100}},
         -1,
         -1,
         ellipsePerimeterIntegral(100, 20),
         kShapePi * 100 * 20,
         -1,
         200,
         40,
         {0, 0},
         {0, 0},
         {30, 200},
         {30, 100},
         {"DiaB:40.00px ", "DiaA:200.00px "},
         {{50, 300}, {50, 200}, {50, 100}, {30, 300}, {30, 100}, {10, 300}, {10, 200}, {10, 100}},
         5e-4},
        {"ellipse, first corner",
         Ellipse,
         {{5, 5}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {5, 5},
         {0, 0},
         {},
         {}},
        {"triangle",
         Polygon,
         {{10, 10}, {14, 10}, {14, 13}},
         -1,
         -1,
         12,
         6,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {12, 11.5},
         {10, 10},
         {"Ar:6.00px" + sq + " ", "Per:12.00px "},
         {{10, 10}, {14, 10}, {14, 13}}},
        {"two-vertex polygon",
         Polygon,
         {{0, 0}, {3, 4}},
         -1,
         -1,
         10,
         0,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {1.5, 2},
         {0, 0},
         {"Ar:0.00px" + sq + " ", "Per:10.00px "},
         {{0, 0}, {3, 4}}},
        {"polygon, one vertex",
         Polygon,
         {{7, 7}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {7, 7},
         {0, 0},
         {},
         {{7, 7}}},
        {"curve",
         Curve,
         {{10, 10}, {13, 14}, {13, 20}},
         11,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {11.5, 15},
         {10, 10},
         {"Len:11.00px "},
         {{10, 10}, {13, 20}}},
        {"curve, one point",
         Curve,
         {{7, 8}},
         0,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {7, 8},
         {0, 0},
         {},
         {{7, 8}}},
        {"curve, none",
         Curve,
         {},
         0,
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
         {}},
    };
    for (const Answers& a : cases) checkAnswers(a);
}

// The same shape is asked again after each change of m_showLabel, so the box has to follow the
// current bits and not an earlier answer.
TEST_F(AreaTest, TheRectangleStacksEveryLabelItShows) {
    std::unique_ptr<ZxShape> rect = makeShape(Rect, {{100, 200}, {300, 300}});
    // Three bits give four lines, since the length bit brings both the width and the length. The
    // sides are 200 and 100: area 20000, perimeter 600.
    rect->m_showLabel = LabelBitArea | LabelBitPerimeter | LabelBitLength;
    const QStringList lines = {QString::fromUtf8("Ar:20000.00px² "), "Per:600.00px ",
                               "Wid:100.00px ", "Len:200.00px "};
    EXPECT_EQ(rect->getLabelUpdateRect(), expectedLabelBox(*rect, lines));
    rect->m_showLabel = LabelBitPerimeter;
    EXPECT_EQ(rect->getLabelUpdateRect(), expectedLabelBox(*rect, {"Per:600.00px "}));
    rect->m_showLabel = 0;
    EXPECT_EQ(rect->getLabelUpdateRect(), QRectF(0, 0, 0, 0));

    std::unique_ptr<ZxShape> ellipse = makeShape(Ellipse, {{100, 200}, {300, 300}});
    ellipse->m_showLabel = 0;
    EXPECT_EQ(ellipse->getLabelUpdateRect(), QRectF(0, 0, 0, 0));
    std::unique_ptr<ZxShape> polygon = makeShape(Polygon, {{100, 200}, {300, 300}, {100, 300}});
    polygon->m_showLabel = LabelBitPerimeter;
    // The closing edge counts: 223.61 for the slanted side, 200 for the bottom and 100 back up to
    // the first vertex make 523.61.
    EXPECT_EQ(polygon->getLabelUpdateRect(), expectedLabelBox(*polygon, {"Per:523.61px "}));
}

// Ramanujan's second approximation alone stays within 0.05 % of the
// integral, from a circle to a flat ellipse.
TEST_F(AreaTest, TheEllipsePerimeterFollowsTheEllipticIntegral) {
    // The long axis stays at 200 while the short one shrinks from a circle to a line. At 0 the
    // outline is the long axis run twice, hence 400.00.
    const struct {
        double shortAxis;
        const char* shown;  // the integral's value with two decimals
    } cases[] = {
        {200, nullptr}, {150, nullptr}, {100, "484.42"}, {50, "428.92"},
        {20, "406.40"}, {2, nullptr},   {0, "400.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortAxis);
        std::unique_ptr<ZxShape> ellipse =
            makeShape(Ellipse, {{100, 100}, {300, 100 + c.shortAxis}});
        // The integral takes half axes, so the 200 wide ellipse passes 100 and the short axis is
        // halved.
        const double truth = ellipsePerimeterIntegral(100, c.shortAxis / 2);
        EXPECT_LT(std::abs(ellipse->getPerimeter() - truth) / truth, 5e-4);
        // This checks the reference and not the shape: an error in the integral helper would
        // otherwise go unnoticed or be blamed on the ellipse. Rows with nullptr skip it.
        if (c.shown) {
            EXPECT_EQ(QString::number(truth, 'f', 2), QLatin1String(c.shown));
        }
    }
    // A circle-shaped ellipse: exactly pi times its axis.
    EXPECT_DOUBLE_EQ(makeShape(Ellipse, {{0, 0}, {80, 80}})->getPerimeter(), kShapePi * 80);
    // Coincident corners: no axes, no perimeter, no area.
    std::unique_ptr<ZxShape> dot = makeShape(Ellipse, {{40, 40}, {40, 40}});
    // Two coincident corners are a complete ellipse, so the answers are 0 and not the -1 of a
    // first corner alone. Ramanujan's formula divides by the sum of the half axes, which is 0
    // here; a NaN from 0/0 would fail these comparisons.
    EXPECT_EQ(dot->getPerimeter(), 0);
    EXPECT_EQ(dot->getArea(), 0);
    EXPECT_EQ(dot->getLongAxis(), 0);
}

TEST_F(AreaTest, PolygonAreasAndPathLengthsAgreeWithIndependentSums) {
    std::mt19937 random(52);
    std::uniform_real_distribution<double> coordinate(0, 900);
    for (int round = 0; round < 50; ++round) {
        QList<QPointF> pts;
        // Runs through 3 to 11 vertices, each count at least five times in the 50 rounds.
        const int n = 3 + round % 9;
        // A star-shaped polygon around a centre, so that it never crosses itself.
        const QPointF centre(coordinate(random) / 2 + 200, coordinate(random) / 2 + 200);
        for (int i = 0; i < n; ++i) {
            // The random part shifts a vertex by less than half a sector, so the angles keep
            // rising with i and the outline cannot fold back. With n = 4, vertex 1 lies between 90
            // and 135 degrees.
            const double angle = 2 * std::acos(-1.0) * (i + 0.5 * coordinate(random) / 900) / n;
            // Radii run from 20 to 170. With the centre at 200 or more on both axes, no coordinate
            // falls below 30.
            const double radius = 20 + coordinate(random) / 6;
            pts << centre + radius * QPointF(std::cos(angle), std::sin(angle));
        }
        SCOPED_TRACE(round);
        std::unique_ptr<ZxShape> polygon = makeShape(Polygon, pts);
        const double area = fanArea(pts);
        EXPECT_NEAR(polygon->getArea(), area, 1e-9 * area);
        // Reversing the vertices flips the sign of a signed area sum; the shape has to give the
        // same positive area for both windings.
        EXPECT_NEAR(makeShape(Polygon, reversed(pts))->getArea(), area, 1e-9 * area);
        // The flag tells the reference whether to add the edge from the last point to the first: a
        // polygon has it, a curve does not.
        EXPECT_NEAR(polygon->getPerimeter(), polylineLength(pts, true), 1e-9 * area);
        EXPECT_NEAR(makeShape(Curve, pts)->getLength(), polylineLength(pts, false), 1e-9 * area);
    }
}

TEST_F(AreaTest, OutlinesAreHitOnTheirBandOnly) {
    // Shared by polygon and curve to show their one difference: (250, 400) is the midpoint of the
    // edge from (400, 700) back to (100, 100), a hit for the polygon and a miss for the curve.
    const QList<QPointF> path = {{100, 100}, {400, 500}, {400, 700}};
    // The band includes its lower limit and excludes its upper one: around the left edge at x =
    // 100, 95 and 104.4 hit while 94.4 and 105 miss. In the 6 by 4 rectangle the bands of opposite
    // edges overlap, so even its middle is hit. Insides of larger shapes are not: (300, 450) lies
    // within the polygon but about 22 from its nearest edge. A single point is not hit even on
    // itself.
    const struct {
        const char* what;
        eShapeType type;
        QList<QPointF> pts;
        QList<QPointF> hits;
        QList<QPointF> misses;
    } cases[] = {
        {"rectangle frame",
         Rect,
         {{100, 100}, {300, 200}},
         {{100, 150}, {95, 150}, {104.4, 150}, {200, 204.4}, {300, 100}},
         {{105, 150}, {94.4, 150}, {200, 150}, {200, 205}, {310, 100}}},
        {"small rectangle", Rect, {{100, 100}, {106, 104}}, {{103, 102}, {96, 96}}, {{94, 102}}},
        {"ellipse ring",
         Ellipse,
         {{100, 100}, {300, 200}},
         {{100, 150}, {200, 100}, {200, 203}, {300, 150}},
         {{200, 150}, {110, 110}, {100, 100}, {200, 207}}},
        {"polygon with its closing edge",
         Polygon,
         path,
         {{250, 300}, {400, 600}, {250, 400}, {100, 100}},
         {{300, 450}, {420, 600}}},
        {"curve without a chord",
         Curve,
         path,
         {{250, 300}, {400, 600}, {100, 100}},
         {{250, 400}, {300, 450}, {420, 600}}},
        {"curve, one point", Curve, {{100, 100}}, {}, {{100, 100}}},
        {"polygon, one vertex", Polygon, {{100, 100}}, {}, {{100, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> shape = makeShape(c.type, c.pts);
        for (const QPointF& p : c.hits) EXPECT_TRUE(shape->isMoved(p)) << p.x() << "," << p.y();
        for (const QPointF& p : c.misses) EXPECT_FALSE(shape->isMoved(p)) << p.x() << "," << p.y();
    }
}

TEST_F(AreaTest, ACurveShowsEndHandlesButIsNeverResized) {
    std::unique_ptr<ZxShape> curve = makeShape(Curve, {{10, 10}, {20, 30}, {40, 35}});
    // The result is dropped, but the handle lookups in these tests all come after this call; keep
    // that order.
    curve->getResizeRects();
    // Handles are numbered apart from points: the last point is number 2 of the curve but handle
    // 1, as the middle point has none.
    EXPECT_EQ(curve->getResizeHandleIndex(QPointF(40, 35)), 1);
    EXPECT_FALSE(curve->isResized(QPointF(40, 35)));
    EXPECT_FALSE(curve->isResized(QPointF(10, 10)));

    // The rectangle's handles resize it.
    std::unique_ptr<ZxShape> rect = makeShape(Rect, {{10, 20}, {110, 70}});
    rect->getResizeRects();
    EXPECT_TRUE(rect->isResized(QPointF(60, 70)));
    // The fifth entry of kRectHandles, which belongs to this same rectangle.
    EXPECT_EQ(rect->getResizeHandleIndex(QPointF(60, 70)), 4);
}

}  // namespace
}  // namespace measuretest
