// The line, arrow, point and cross-hair shapes: their answers as a table,
// the aligned lines' point rule and band, the arrow head, the point's
// square and the cross-hairs' unbounded moves.
#include <QTransform>

#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

using LineTest = ShapeTest;

// Each row draws a shape from a list of points and states what it must answer. The first number is
// the length, and -1 stands for a measure that the shape does not give. The free line from (0,0)
// to (30,40) has length 50 and middle (15,20), while with a single point the length falls back to
// -1 and there is no label. The last list holds the handles: a complete cross-hair adds its
// middle, (500,300), to its two ends, yet it reports no length.
TEST_F(LineTest, EveryClassAnswersItsMeasuresPointsLabelsAndHandles) {
    const Answers cases[] = {
        {"free line",
         ArbLine,
         {{0, 0}, {30, 40}},
         50,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {30, 40},
         {15, 20},
         {15, 20},
         {"Len:50.00px "},
         {{0, 0}, {30, 40}}},
        {"free line, one point",
         ArbLine,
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
         {{5, 5}}},
        {"free line, no point",
         ArbLine,
         {},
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
         {}},
        {"horizontal line keeps its height",
         HLine,
         {{10, 20}, {80, 35}},
         70,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {10, 20},
         {80, 20},
         {45, 20},
         {45, 20},
         {"Len:70.00px "},
         {{10, 20}, {80, 20}}},
        {"vertical line keeps its x",
         VLine,
         {{10, 20}, {15, 90}},
         70,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {10, 20},
         {10, 90},
         {10, 55},
         {10, 55},
         {"Len:70.00px "},
         {{10, 20}, {10, 90}}},
        {"arrow",
         Arrow,
         {{0, 100}, {100, 100}},
         100,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 100},
         {100, 100},
         {50, 100},
         {50, 100},
         {"Len:100.00px "},
         {{0, 100}, {100, 100}}},
        {"arrow, tail only",
         Arrow,
         {{7, 8}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {7, 8},
         {0, 0},
         {7, 8},
         {0, 0},
         {},
         {{7, 8}}},
        {"point",
         Point,
         {{30, 40}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {30, 40},
         {30, 40},
         {"(30.00,40.00)px "},
         {{30, 40}}},
        {"point, none yet",
         Point,
         {},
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
         {}},
        {"cross-hair across",
         CrossHLine,
         {{0, 300}, {1000, 300}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {500, 300},
         {0, 0},
         {},
         {{0, 300}, {1000, 300}, {500, 300}}},
        {"cross-hair down, one point",
         CrossVLine,
         {{300, 0}},
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         -1,
         {0, 0},
         {0, 0},
         {300, 0},
         {0, 0},
         {},
         {{300, 0}}},
    };
    for (const Answers& a : cases) checkAnswers(a);
}

// Index 0 or 1 replaces a point that exists, and an index equal to the number of points appends
// one, which is how the line is first drawn.
TEST_F(LineTest, AlignedLinesMoveTheirPointsAlongTheirAxisOnly) {
    ZxHLine h;
    h.setPt(0, QPointF(10, 20));
    h.setPt(1, QPointF(80, 35));
    h.setPt(0, QPointF(5, 60));  // dragging the first handle
    h.setPt(3, QPointF(1, 1));   // past the end: ignored
    h.setPt(-1, QPointF(1, 1));
    // The height 20 was fixed by the very first point. The second point therefore lost its 35, and
    // dragging the first handle to (5,60) changed x to 5 but left y at 20.
    EXPECT_EQ(h.m_pts, QList<QPointF>({{5, 20}, {80, 20}}));

    ZxVLine v;
    v.setPt(0, QPointF(10, 20));
    v.setPt(1, QPointF(35, 80));
    v.setPt(1, QPointF(99, 70));
    v.setPt(5, QPointF(1, 1));
    // The same rule with the axes exchanged: x stays at 10, so 35 and 99 are dropped and only the
    // heights 80 and then 70 are taken.
    EXPECT_EQ(v.m_pts, QList<QPointF>({{10, 20}, {10, 70}}));

    // Only moves and mirrors take them off their line.
    h.moveDiff(QPointF(3, 4));
    // The move adds (3,4) to both points alike, so the height goes from 20 to 24 and the line is
    // still level.
    EXPECT_EQ(h.m_pts, QList<QPointF>({{8, 24}, {83, 24}}));
}

TEST_F(LineTest, AlignedLinesAndCrossHairsAreHitOnTheirBand) {
    // The band reaches 4 pixels to either side of the line and no longer holds at 5: for a line at
    // height 20, 24 and 16 hit while 25 and 15 miss. Along the line it ends at the end points
    // themselves, with no margin, so 80 hits and 81 misses. The order of the two points does not
    // matter, and a line of zero length is not hit even on its own point.
    const struct {
        eShapeType type;
        QList<QPointF> pts;
        QList<QPointF> hits;
        QList<QPointF> misses;
    } cases[] = {
        {HLine,
         {{10, 20}, {80, 20}},
         {{50, 24}, {50, 16}, {10, 20}, {80, 20}},
         {{50, 25}, {50, 15}, {5, 20}, {81, 20}}},
        {HLine, {{80, 20}, {10, 20}}, {{50, 24}, {11, 17}}, {{50, 25}, {9, 20}}},
        {HLine, {{40, 20}, {40, 20}}, {}, {{40, 20}, {40, 22}}},
        {VLine,
         {{10, 20}, {10, 80}},
         {{14, 50}, {6, 50}, {10, 80}},
         {{15, 50}, {10, 81}, {10, 19}}},
        {CrossHLine, {{0, 300}, {1000, 300}}, {{500, 304}, {0, 296}}, {{500, 305}, {1001, 300}}},
        {CrossVLine, {{300, 0}, {300, 800}}, {{296, 400}, {304, 800}}, {{295, 400}, {300, 801}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<ZxShape> shape = makeShape(c.type);
        // The points are assigned directly instead of going through setPt, so each row is tested
        // with exactly the points it lists.
        shape->m_pts = c.pts;
        for (const QPointF& p : c.hits) EXPECT_TRUE(shape->isMoved(p)) << p.x() << "," << p.y();
        for (const QPointF& p : c.misses) EXPECT_FALSE(shape->isMoved(p)) << p.x() << "," << p.y();
        // With its second point gone the line is incomplete, and every spot that hit before must
        // now miss.
        shape->m_pts = {c.pts.first()};
        for (const QPointF& p : c.hits) EXPECT_FALSE(shape->isMoved(p));
    }
}

// The head corners, worked out independently: the unit tip-to-tail vector
// turned by the head's half-angle and scaled to its side.
QList<QPointF> expectedHead(const QPointF& tail, const QPointF& tip) {
    const double length = distance(tail, tip);
    // Coinciding points have no direction and would divide by zero, so the head is then laid out
    // as if the tail were straight above the tip.
    QPointF back = length > 0 ? (tail - tip) / length : QPointF(0, -1);
    // Upright arrows get an exact unit vector. This line also decides the coinciding case, where
    // the heights are equal and the result is -1 again.
    if (tail.x() == tip.x()) back = QPointF(0, tail.y() > tip.y() ? 1 : -1);
    // A corner lies 24 back along the shaft and 15.84 to the side of it, so the side is about
    // 28.76 long and the half-angle about 33.4 degrees.
    const double side = std::hypot(24, 15.84);
    // QTransform::rotate takes degrees, hence the conversion from the radians of atan2.
    const double halfAngle = std::atan2(15.84, 24) * 180 / std::acos(-1.0);
    QList<QPointF> corners;
    for (const double turn : {halfAngle, -halfAngle})
        corners << tip + QTransform().rotate(turn).map(back) * side;
    return corners;
}

TEST_F(LineTest, TheArrowHeadFollowsItsTip) {
    // The written corners also fix their order: corner 0 is on the left hand of someone looking
    // from tail to tip. For the arrow pointing right, the corners are 100 - 24 = 76 across and 100
    // - 15.84 = 84.16 and 100 + 15.84 = 115.84 down. Arrows pointing up and down show that the
    // order turns with the arrow.
    const struct {
        QPointF tail;
        QPointF tip;
        QList<QPointF> corners;  // empty: only the independent oracle
    } cases[] = {
        {{0, 100}, {100, 100}, {{76, 84.16}, {76, 115.84}}},
        {{50, 100}, {50, 20}, {{34.16, 44}, {65.84, 44}}},
        {{50, 20}, {50, 100}, {{65.84, 76}, {34.16, 76}}},
        {{10, 10}, {10, 10}, {{25.84, -14}, {-5.84, -14}}},
        {{300, 200}, {120, 420}, {}},
        {{0.5, 0.25}, {1000, 7}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip.x());
        ZxArrow arrow;
        arrow.setPt(0, c.tail);
        // The tail alone gives no head; the two corners appear once the tip is set.
        EXPECT_TRUE(arrow.m_externPts.isEmpty());
        arrow.setPt(1, c.tip);
        ASSERT_EQ(arrow.m_externPts.size(), 2);
        const QList<QPointF> oracle = expectedHead(c.tail, c.tip);
        for (int i = 0; i < 2; ++i) {
            if (!c.corners.isEmpty()) {
                EXPECT_NEAR(arrow.getExternPt(i).x(), c.corners[i].x(), 1e-9);
                EXPECT_NEAR(arrow.getExternPt(i).y(), c.corners[i].y(), 1e-9);
            }
            // The oracle gives the same two corners, in either order.
            const double d = std::min(distance(arrow.getExternPt(i), oracle[0]),
                                      distance(arrow.getExternPt(i), oracle[1]));
            EXPECT_LT(d, 1e-9) << "corner " << i;
        }
        // Every point change rebuilds it.
        arrow.setPt(1, c.tip + QPointF(40, 0));
        // The side length is the same for every direction of the shaft, so this check holds after
        // the drag without working out new corners.
        EXPECT_NEAR(distance(arrow.getExternPt(0), c.tip + QPointF(40, 0)), std::hypot(24, 15.84),
                    1e-9);
    }
}

TEST_F(LineTest, TheArrowRegionHoldsShaftAndHead) {
    std::unique_ptr<ZxShape> arrow = makeShape(Arrow, {{0, 100}, {100, 100}});
    const QRegion region = arrow->getUpdateRegion(5);
    // With the tip at (100,100) and the corners at (76,84.16) and (76,115.84), a side of the head
    // passes x = 88 at about y = 92. The misses lie behind the head beside the shaft, 10 pixels
    // off the shaft, and 8 pixels beyond the tip.
    for (const QPoint p : {QPoint(50, 100), QPoint(76, 85), QPoint(88, 92), QPoint(77, 115)})
        EXPECT_TRUE(region.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(60, 115), QPoint(50, 110), QPoint(108, 100)})
        EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(makeShape(Arrow, {{4, 4}})->getUpdateRegion(5).isEmpty());
    EXPECT_FALSE(makeShape(Arrow, {{4, 4}})->isMoved(QPointF(4, 4)));
}

TEST_F(LineTest, APointIsHitOnItsSquareAndRepaintsItGrown) {
    ZxPoint point;
    point.m_penWidth = 2;
    point.setPt(0, QPointF(30, 30));
    EXPECT_EQ(point.getDrawRect(), QRectF(23, 23, 14, 14));
    // All four edges belong to the square, so the corners (23,23) and (37,37) both hit, and a
    // tenth of a pixel further out misses.
    for (const QPointF p : {QPointF(23, 23), QPointF(37, 37), QPointF(30, 23), QPointF(36.9, 24)})
        EXPECT_TRUE(point.isMoved(p)) << p.x() << "," << p.y();
    for (const QPointF p : {QPointF(22.9, 30), QPointF(30, 37.1), QPointF(0, 0)})
        EXPECT_FALSE(point.isMoved(p)) << p.x() << "," << p.y();
    // The 14 pixel square grows by 5 on each side to 24 pixels. A QRect built from two corners
    // includes both, so it runs from 18 to 41, not 42.
    EXPECT_EQ(point.getUpdateRegion(5), QRegion(QRect(QPoint(18, 18), QPoint(41, 41))));
    point.getResizeRects();
    EXPECT_FALSE(point.isResized(QPointF(30, 30)));
    EXPECT_EQ(point.getPosition(), QPointF(30, 30));

    ZxPoint none;
    EXPECT_EQ(none.getDrawRect(), QRectF(0, 0, 0, 0));
    // The empty rectangle sits at the origin, so a bare test with inclusive edges would hit there;
    // a point that was never set must not be hit.
    EXPECT_FALSE(none.isMoved(QPointF(0, 0)));
    EXPECT_TRUE(none.getUpdateRegion(5).isEmpty());
}

TEST_F(LineTest, CrossHairsMoveAcrossThemselvesWithoutBound) {
    std::unique_ptr<ZxShape> down = makeShape(CrossVLine, {{995, 0}, {995, 800}});
    down->m_labelDiff = QPointF(1, 2);
    down->moveDiff(QPointF(7, 9));
    // Only x follows the move, 995 + 7 = 1002, and the 9 is dropped so that the line keeps its
    // ends at 0 and 800. The label offset stays as it was.
    EXPECT_EQ(down->m_pts, QList<QPointF>({{1002, 0}, {1002, 800}}));
    EXPECT_EQ(down->m_labelDiff, QPointF(1, 2));

    std::unique_ptr<ZxShape> across = makeShape(CrossHLine, {{0, 10}, {1000, 10}});
    across->moveDiff(QPointF(7, -30));
    // Here only y follows, 10 - 30 = -20, and the negative height is kept rather than clamped to
    // 0.
    EXPECT_EQ(across->m_pts, QList<QPointF>({{0, -20}, {1000, -20}}));

    across->getResizeRects();
    for (const QPointF p : {QPointF(0, -20), QPointF(500, -20)}) EXPECT_FALSE(across->isResized(p));
    EXPECT_EQ(across->getUpdateRegion(5), across->lineRegion({0, -20}, {1000, -20}, 5));
    EXPECT_TRUE(makeShape(CrossHLine, {{1, 1}})->getUpdateRegion(5).isEmpty());
}

}  // namespace
}  // namespace measuretest
