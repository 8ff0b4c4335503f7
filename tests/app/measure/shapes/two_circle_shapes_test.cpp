// The annulus and the two-circle shapes: their answers as a table (both
// diameters, never radii), the three-point centres and when they are
// refreshed, the centre handles that drag a whole circle inside the image,
// the rows and CSV cells, the hit bands, what is painted while drawing, and
// the band of a circumcircle far larger than the image.
#include "measure/shapes/measure_vocabulary.h"
#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

using TwoCircleTest = ShapeTest;

// Both radii come from right-angled corners: the circumcentre is then the midpoint of the
// hypotenuse. (100,100), (110,100), (100,110) give centre (105,105) and radius sqrt(25 + 25); the
// second triple, with legs of 20, gives (310,110) and sqrt(100 + 100).
const double kRoot50 = std::sqrt(50.0);
const double kRoot200 = std::sqrt(200.0);

// The expected boxes differ by class. For TwoCircles the box encloses both circles: radius 5 at x
// 0 and radius 2 at x 20 span -5 to 22, hence width 27. For TwoCircles3Pt it spans only the two
// centres, 205 by 5. In both, the single point after the box is midway between the centres.
TEST_F(TwoCircleTest, EveryClassAnswersItsMeasuresPointsLabelsAndHandles) {
    const QPointF c1(105, 105), c2(310, 110);
    // Diameter belongs to the circle drawn first and Diameter2 to the second, whichever is larger,
    // so the annulus drawn outer rim first answers 80 and 20. Its Distance is the gap between the
    // rims, 40 - 10 = 30, and stays positive in either order. Three collinear rim points fall back
    // to the first point as centre with diameter 0, so the distance is still measured, from
    // (10,10).
    const ShapeAnswers cases[] = {
        {"annulus",
         Annulus,
         {{50, 50}, {60, 50}, {50, 70}},
         {{Measure::Diameter, 20},
          {Measure::Diameter2, 40},
          {Measure::Distance, 10},
          {Measure::Area, 942.47778}},
         {30, 30, 40, 40},
         {50, 50},
         {"Dia2:40.00px ", "Dia1:20.00px "},
         {{50, 50}, {60, 50}, {50, 70}}},
        {"annulus, inner rim drawn second",
         Annulus,
         {{50, 50}, {50, 90}, {60, 50}},
         {{Measure::Diameter, 80},
          {Measure::Diameter2, 20},
          {Measure::Distance, 30},
          {Measure::Area, 3.1415926 * 1500}},
         {10, 10, 80, 80},
         {50, 50},
         {"Dia2:20.00px ", "Dia1:80.00px "},
         {{50, 50}, {50, 90}, {60, 50}}},
        {"annulus, first circle only",
         Annulus,
         {{50, 50}, {60, 50}},
         {{Measure::Diameter, 20}},
         {40, 40, 20, 20},
         {0, 0},
         {},
         {{50, 50}, {60, 50}}},
        {"two circles",
         TwoCircles,
         {{0, 0}, {3, 4}, {20, 0}, {20, 2}},
         {{Measure::Diameter, 10}, {Measure::Diameter2, 4}, {Measure::Distance, 20}},
         {-5, -5, 27, 10},
         {10, 0},
         {"Dist:20.00px "},
         {{0, 0}, {3, 4}, {20, 0}, {20, 2}}},
        {"two circles, second centre only",
         TwoCircles,
         {{0, 0}, {3, 4}, {20, 0}},
         {},
         {0, 0, 0, 0},
         {0, 0},
         {},
         {{0, 0}, {3, 4}, {20, 0}}},
        {"three-point two circles",
         TwoCircles3Pt,
         {{100, 100}, {110, 100}, {100, 110}, {300, 100}, {320, 100}, {300, 120}},
         {{Measure::Diameter, 2 * kRoot50},
          {Measure::Diameter2, 2 * kRoot200},
          {Measure::Distance, distance(c1, c2)}},
         {105, 105, 205, 5},
         {207.5, 107.5},
         {"Dist:205.06px "},
         {{100, 100}, {110, 100}, {100, 110}, {300, 100}, {320, 100}, {300, 120}, c1, c2}},
        {"three-point two circles, first circle collinear",
         TwoCircles3Pt,
         {{10, 10}, {11, 11}, {12, 12}, {300, 100}, {320, 100}, {300, 120}},
         {{Measure::Diameter, 0},
          {Measure::Diameter2, 2 * kRoot200},
          {Measure::Distance, distance(QPointF(10, 10), c2)}},
         {10, 10, 300, 100},
         {160, 60},
         {"Dist:316.23px "},
         {{10, 10}, {11, 11}, {12, 12}, {300, 100}, {320, 100}, {300, 120}, {10, 10}, c2}},
        {"three-point two circles, first circle only",
         TwoCircles3Pt,
         {{100, 100}, {110, 100}, {100, 110}},
         {},
         {0, 0, 0, 0},
         {52.5, 52.5},
         {},
         {{100, 100}, {110, 100}, {100, 110}, c1}},
    };
    for (const ShapeAnswers& a : cases) checkShapeAnswers(a);
}

// The circles have radii 5 (a 3-4-5 triangle) and 2, so a label that printed the radius would read
// 5.00 or 2.00 instead of 10.00 and 4.00. The order of the lines is part of the expectation:
// distance, then second diameter, then first.
TEST_F(TwoCircleTest, TheDiameterLinesFollowTheDistanceAndReadTwiceTheRadius) {
    std::unique_ptr<ZxShape> circles = makeShape(TwoCircles, {{0, 0}, {3, 4}, {20, 0}, {20, 2}});
    circles->m_showLabel = LabelBitDistance | LabelBitDiameter;
    EXPECT_EQ(circles->getLabelUpdateRect(),
              expectedLabelBox(*circles, {"Dist:20.00px ", "Dia2:4.00px ", "Dia1:10.00px "}));
    circles->m_showLabel = LabelBitDiameter;
    EXPECT_EQ(circles->getLabelUpdateRect(),
              expectedLabelBox(*circles, {"Dia2:4.00px ", "Dia1:10.00px "}));

    // The row and the CSV carry the diameter, in the calibrated unit.
    env.calibrate(2e6, UnitUm);
    // Both point lists describe a first circle of radius 50, one by centre and rim point (offset
    // 30, 40), the other by three rim points around (100,100), so a single expected diameter
    // serves both classes.
    for (const eShapeType type : {TwoCircles, TwoCircles3Pt}) {
        SCOPED_TRACE(type);
        const QList<QPointF> pts =
            type == TwoCircles ? QList<QPointF>{{100, 100}, {130, 140}, {300, 100}, {300, 120}}
                               : QList<QPointF>{{50, 100},  {100, 50},  {150, 100},
                                                {300, 100}, {320, 100}, {300, 120}};
        std::unique_ptr<ZxShape> shape = makeShape(type, pts);
        tagShapeItem item;
        shape->getInfo(0, &item);
        // The calibration makes one pixel 0.5 um, so the 100 px diameter becomes 50.
        EXPECT_DOUBLE_EQ(item.diameter, 0.5 * 100);  // radius 50 px
        // The centre cell, empty start and end cells, then the diameter.
        EXPECT_TRUE(formatShapeItem(item).contains(QStringLiteral("\",,,50.00,")))
            << formatShapeItem(item).toStdString();
        // These classes have no area to report, and the row shows that with a negative value.
        EXPECT_LT(item.area, 0);
    }
}

// A stored centre can lag behind its rim points while the shape is being drawn. The steps depend
// on each other: each setPt works on the points and centres left by the one before, so reordering
// them changes the expected values.
TEST_F(TwoCircleTest, ThreePointCentresAppearWithTheThirdPointAndRefreshOnlyByRule) {
    Zx3PtTwoCircles shape;
    const QList<QPointF> first = {{100, 100}, {110, 100}, {100, 110}};
    for (const QPointF& p : first) shape.setPt(shape.m_pts.size(), p);
    ASSERT_EQ(shape.m_distPts.size(), 1);
    EXPECT_EQ(shape.getDistPt(0), QPointF(105, 105));
    // Three rim points plus the one centre known so far.
    EXPECT_EQ(shape.getResizeRects().size(), 4);

    shape.setPt(3, QPointF(300, 100));
    // Before the sixth point, moving a first or second rim point leaves C1.
    shape.setPt(0, QPointF(90, 100));
    // The moved points now have their circumcentre at (100,100); the old value shows that the
    // centre was not recalculated.
    EXPECT_EQ(shape.getDistPt(0), QPointF(105, 105));
    // The third point of a circle refreshes it.
    shape.setPt(2, QPointF(100, 110));
    // The third point is set to the value it already had, so the change of centre to (100,100)
    // comes from the call itself and not from a new position.
    EXPECT_EQ(shape.getDistPt(0), shape.calcCenter({90, 100}, {110, 100}, {100, 110}));

    shape.setPt(4, QPointF(320, 100));
    shape.setPt(5, QPointF(300, 120));
    ASSERT_EQ(shape.m_distPts.size(), 2);
    EXPECT_EQ(shape.getDistPt(1), QPointF(310, 110));
    const QList<QRectF> handles = shape.getResizeRects();
    // Six rim points come first, then the two centres, which is why indices 6 and 7 address centre
    // handles.
    ASSERT_EQ(handles.size(), 8);
    EXPECT_EQ(handles[6].center(), shape.getDistPt(0));
    EXPECT_EQ(handles[7].center(), QPointF(310, 110));
    // Complete: every rim point refreshes its centre.
    shape.setPt(4, QPointF(330, 100));
    // The right angle is still at (300,100), so the new centre is the midpoint of (330,100) and
    // (300,120).
    EXPECT_EQ(shape.getDistPt(1), QPointF(315, 110));
    // Out-of-range indices change nothing.
    for (const int index : {-1, 8}) {
        shape.setPt(index, QPointF(1, 1));
        EXPECT_EQ(shape.m_pts.size(), 6);
    }
}

// The shift is the target minus the old centre, limited on each axis separately. The first
// circle's centre is (120,120), so a target of (-50,120) asks for -170 in x, but its leftmost rim
// point is at 100 and the shift stops at -100. The second circle's points reach 640 and 440, and a
// shift of 360 brings them to 1000 and 800, the image's far edges.
TEST_F(TwoCircleTest, CentreHandlesDragAWholeCircleAndStopAtTheImageBorder) {
    const QList<QPointF> pts = {{100, 100}, {140, 100}, {100, 140},
                                {600, 400}, {640, 400}, {600, 440}};
    const struct {
        const char* what;
        int handle;
        QPointF target;
        QPointF shift;  // what the circle's points move by
    } cases[] = {
        {"first circle right", 6, {220, 130}, {100, 10}},
        {"first circle past the left border", 6, {-50, 120}, {-100, 0}},
        {"first circle past the top border", 6, {150, 5}, {30, -100}},
        {"second circle past the right and bottom", 7, {1100, 900}, {360, 360}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> shape = makeShape(TwoCircles3Pt, pts);
        shape->setPt(c.handle, c.target);
        // Handle 6 maps to points 0 to 2 and handle 7 to points 3 to 5; the other circle then
        // starts at 3 or 0.
        const int first = 3 * (c.handle - 6);
        const int other = 3 - first;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shape->m_pts[first + i], pts[first + i] + c.shift) << i;
            EXPECT_EQ(shape->m_pts[other + i], pts[other + i]) << "the other circle stays";
        }
        // The limit applies to the box of the three rim points, not to the full circle, whose arc
        // can bulge past those points.
        const QRectF box = shape->getInsets(shape->m_pts.mid(first, 3));
        EXPECT_GE(box.left(), 0);
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.right(), ZxShape::m_fW);
        EXPECT_LE(box.bottom(), ZxShape::m_fH);
        // The stored centre must move together with the points, or the handle and the centre line
        // would part from the circle. The tolerance absorbs rounding in the two calculations.
        EXPECT_LT(distance(shape->getDistPt(c.handle - 6),
                           circumcentre(shape->m_pts[first], shape->m_pts[first + 1],
                                        shape->m_pts[first + 2])),
                  1e-9);
    }
    // Incomplete: the centre indices are out of range.
    std::unique_ptr<ZxShape> half = makeShape(TwoCircles3Pt, pts.mid(0, 5));
    // With five points the second circle has no centre yet, so index 6 neither drags the first
    // circle nor appends a point.
    half->setPt(6, QPointF(300, 300));
    EXPECT_EQ(half->m_pts, pts.mid(0, 5));
}

// Each case lists points that must hit, then points that must miss. The misses include places
// inside a circle and, for the annulus, (370,300) midway between rims of radius 40 and 100, since
// the filled areas do not count. For the two-circle shapes (350,300) lies on the centre line and
// (350,330) is 30 px off it.
TEST_F(TwoCircleTest, CompleteShapesAreHitOnTheirCirclesAndCentreLine) {
    const HitCase cases[] = {
        {Annulus,
         {{300, 300}, {340, 300}, {300, 400}},
         {{260, 300}, {300, 200}, {400, 300}},
         {{300, 300}, {370, 300}, {300, 450}}},
        {TwoCircles,
         {{200, 300}, {240, 300}, {500, 300}, {500, 360}},
         {{200, 260}, {350, 300}, {500, 240}},
         {{210, 310}, {350, 330}, {500, 320}}},
        {TwoCircles3Pt,
         {{160, 300}, {200, 260}, {240, 300}, {440, 300}, {500, 240}, {560, 300}},
         {{200, 340}, {350, 300}, {500, 360}},
         {{200, 320}, {350, 330}, {500, 330}}},
    };
    for (const HitCase& c : cases) checkHits(c);
}

using TwoCirclePaintTest = PaintTest;

// The blank probes sit where the next part would appear if it were drawn too early. With three
// TwoCircles points the line to the second centre is there but no second circle. With five
// TwoCircles3Pt points there is no second centre, so the centre line at (200,150) is missing as
// well.
TEST_F(TwoCirclePaintTest, WhatIsPaintedWhileDrawing) {
    const struct {
        const char* what;
        eShapeType type;
        QList<QPointF> pts;
        QList<QPointF> inked;
        QList<QPointF> blank;
    } cases[] = {
        {"two circles, first circle and the centre line",
         TwoCircles,
         {{100, 150}, {140, 150}, {300, 150}},
         {{100, 110}, {60, 150}, {200, 150}},
         {{300, 110}, {340, 150}}},
        {"two circles complete",
         TwoCircles,
         {{100, 150}, {140, 150}, {300, 150}, {340, 150}},
         {{100, 110}, {300, 110}, {260, 150}},
         {{100, 170}, {300, 130}}},
        {"annulus, first circle",
         Annulus,
         {{200, 150}, {240, 150}},
         {{200, 110}, {160, 150}},
         {{200, 80}, {200, 150}}},
        {"annulus complete",
         Annulus,
         {{200, 150}, {240, 150}, {200, 220}},
         {{200, 110}, {200, 80}, {130, 150}},
         {{200, 150}, {200, 95}}},
        {"three-point two circles, the second not previewed",
         TwoCircles3Pt,
         {{60, 150}, {100, 110}, {140, 150}, {260, 150}, {300, 110}},
         {{100, 190}, {60, 150}},
         {{340, 150}, {300, 190}, {200, 150}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> shape = inked(c.type, c.pts);
        // Label text is switched off so that it cannot put ink on a probe that must be blank.
        shape->m_showLabel = 0;
        const QImage image = paint(*shape);
        for (const QPointF& p : c.inked)
            EXPECT_TRUE(near(image, p, isInk)) << p.x() << "," << p.y();
        for (const QPointF& p : c.blank)
            EXPECT_FALSE(near(image, p, isInk)) << p.x() << "," << p.y();
    }
}

// Three nearly collinear rim points (a bulge of one pixel over 1,000) make
// a circle 250,000 pixels across: its band is built inside the image only,
// and still follows the circle there.
TEST_F(TwoCircleTest, AHugeCircumcircleIsBandedInsideTheImage) {
    // With half a chord of 500 and a bulge of 1, the radius is (500 * 500 + 1) / 2 = 125000.5 and
    // the centre lies at about (500, 125399.5), far below the image.
    const QPointF a(0, 400), b(500, 399), c(1000, 400);
    const QPointF centre = circumcentre(a, b, c);
    const double r = distance(centre, a);
    ASSERT_GT(r, 1e5);
    // The second entry adds a small circle around (310,210), so the same huge circle is also
    // tested as half of a pair, with a centre line running out of the image.
    const QList<QList<QPointF>> shapes = {{a, b, c}, {a, b, c, {300, 200}, {320, 200}, {300, 220}}};
    for (const QList<QPointF>& pts : shapes) {
        std::unique_ptr<ZxShape> shape =
            makeShape(pts.size() == 3 ? Circle3Pt : TwoCircles3Pt, pts);
        const QRegion band = shape->getUpdateRegion(5);
        // The image grown by 6, and the centre line's band 5 more.
        EXPECT_LE(band.boundingRect().bottom(), int(ZxShape::m_fH) + 12);
        // The centre line crosses the rim near x = 310, so the closest column, x = 300, is about
        // 10 px away. That keeps the probe 8 px below the rim outside the line's band too.
        for (int x = 0; x <= 1000; x += 50) {
            // The circle's height at x, and points 3 inside and 8 outside.
            const double y = centre.y() + std::sqrt(r * r - (x - centre.x()) * (x - centre.x()));
            const double onTop = 2 * centre.y() - y;  // the circle's upper arc
            // Of the two arcs at this x, the one near y = 400 is the one that crosses the image;
            // the other is some 250,000 px lower.
            const double rim = std::abs(onTop - 400) < std::abs(y - 400) ? onTop : y;
            EXPECT_TRUE(band.contains(QPoint(x, qRound(rim)))) << x;
            EXPECT_TRUE(band.contains(QPoint(x, qRound(rim + 3)))) << x;
            EXPECT_FALSE(band.contains(QPoint(x, qRound(rim - 8)))) << x;
            EXPECT_FALSE(band.contains(QPoint(x, qRound(rim + 8)))) << x;
        }
        // The rim passes (500,399), so this point is one pixel from it.
        EXPECT_TRUE(shape->isMoved(QPointF(500, 400)));
    }
    // The centre line to the huge circle's centre is hit inside the image.
    std::unique_ptr<ZxShape> two = makeShape(TwoCircles3Pt, shapes[1]);
    const QPointF c2(310, 210);
    // Scaling by 300 over the full length steps 300 px from the small centre towards the huge one,
    // to about (310.5, 510), well below both rims, so only the centre line can be hit there.
    const QPointF onLine = c2 + (centre - c2) * (300 / distance(centre, c2));
    EXPECT_TRUE(two->isMoved(onLine)) << onLine.x() << "," << onLine.y();
    // The line is almost vertical, so 12 px sideways is practically the full distance from it.
    EXPECT_FALSE(two->isMoved(onLine + QPointF(12, 0)));
}

}  // namespace
}  // namespace measuretest
