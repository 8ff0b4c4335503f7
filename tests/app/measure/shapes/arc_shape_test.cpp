// The arc: its answers as a table, the angular range in the screen's
// counter-clockwise sense, the border rectangle reaching the circle's
// extremes it passes, measures against true geometry (the length against
// the summed chords of a fine polyline), the 1-degree hit region, what is
// painted, and three points that lie on a line or nearly so.
#include <random>

#include "measure/shapes/measure_vocabulary.h"
#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

using ArcTest = ShapeTest;

TEST_F(ArcTest, EveryCaseAnswersItsMeasuresRectangleLabelAndHandles) {
    const ShapeAnswers cases[] = {
        {"upper half",
         Arc,
         {{10, 0}, {0, -10}, {-10, 0}},
         {{Measure::Angle, 180}, {Measure::Diameter, 20}, {Measure::Length, 31.415926}},
         {-10, -10, 20, 10},
         {10, 0},
         {"Dia:20.00px "},
         {{10, 0}, {0, -10}, {-10, 0}}},
        {"lower half",
         Arc,
         {{10, 0}, {0, 10}, {-10, 0}},
         {{Measure::Angle, 180}, {Measure::Diameter, 20}, {Measure::Length, 31.415926}},
         {-10, 0, 20, 10},
         {10, 0},
         {"Dia:20.00px "},
         {{10, 0}, {0, 10}, {-10, 0}}},
        {"upper half drawn end for end",
         Arc,
         {{-10, 0}, {0, -10}, {10, 0}},
         {{Measure::Angle, 180}, {Measure::Diameter, 20}, {Measure::Length, 31.415926}},
         {-10, -10, 20, 10},
         {-10, 0},
         {"Dia:20.00px "},
         {{-10, 0}, {0, -10}, {10, 0}}},
        {"two points: the chord",
         Arc,
         {{10, 20}, {40, 60}},
         {},
         {10, 20, 30, 40},
         {0, 0},
         {},
         {{10, 20}, {40, 60}}},
        {"three points on a line",
         Arc,
         {{100, 100}, {150, 100.001}, {200, 100}},
         {},
         {100, 100, 100, 0.001},
         {100, 100},
         {},
         {{100, 100}, {150, 100.001}, {200, 100}}},
    };
    for (const ShapeAnswers& a : cases) checkShapeAnswers(a);
}

TEST_F(ArcTest, TheRangeRunsCounterClockwiseThroughTheMiddlePoint) {
    // Points on the circle of radius 10 around (0, 0), by screen direction.
    auto at = [](double degrees) {
        const double a = degrees * std::acos(-1.0) / 180;
        return QPointF(10 * std::cos(a), -10 * std::sin(a));
    };
    const struct {
        const char* what;
        double p0, p1, p2;  // directions of the three points
        double start, end;
        QRectF border;
    } cases[] = {
        {"upper half", 0, 90, 180, 0, 180, {-10, -10, 20, 10}},
        {"lower half", 0, 270, 180, 180, 360, {-10, 0, 20, 10}},
        {"across 0", 300, 0, 60, 300, 420, {5, -8.660254, 5, 17.320508}},
        {"three quarters", 0, 135, 270, 0, 270, {-10, -10, 20, 20}},
        {"three quarters end for end", 270, 135, 0, 0, 270, {-10, -10, 20, 20}},
        {"past three extremes",
         53.130102,
         180,
         306.869898,
         53.130102,
         306.869898,
         {-10, -10, 16, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZxArc arc;
        for (const double d : {c.p0, c.p1, c.p2}) arc.setPt(arc.m_pts.size(), at(d));
        double start, end;
        arc.getAng(start, end);
        EXPECT_NEAR(start, c.start, 1e-4);
        EXPECT_NEAR(end, c.end, 1e-4);
        EXPECT_NEAR(arc.getAngle(), c.end - c.start, 1e-4);
        const QRectF border = arc.getDrawRect();
        EXPECT_NEAR(border.left(), c.border.left(), 1e-5);
        EXPECT_NEAR(border.top(), c.border.top(), 1e-5);
        EXPECT_NEAR(border.width(), c.border.width(), 1e-5);
        EXPECT_NEAR(border.height(), c.border.height(), 1e-5);
        // The painter's square is the whole circle's.
        EXPECT_LT(distance(arc.getPaintRect().center(), QPointF(0, 0)), 1e-9);
        EXPECT_NEAR(arc.getPaintRect().width(), 20, 1e-9);
    }
    ZxArc arc;
    EXPECT_NEAR(arc.calcAngle(QPointF(0, -5), QPointF(0, 0)), 90, 1e-5);
    EXPECT_NEAR(arc.calcAngle(QPointF(0, 5), QPointF(0, 0)), 270, 1e-5);
    EXPECT_EQ(arc.calcAngle(QPointF(-5, 0), QPointF(0, 0)), 180);
}

// Random arcs against their true circle: the angle by atan2 along the arc's
// way through P1, the length as the summed chords of a polyline of 20,000
// pieces, the diameter as twice the distance to the circumcentre.
TEST_F(ArcTest, MeasuresAgreeWithTheTrueArc) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    const double pi = std::acos(-1.0);
    int checked = 0;
    while (checked < 100) {
        const QPointF p0(coordinate(random), coordinate(random));
        const QPointF p1(coordinate(random), coordinate(random));
        const QPointF p2(coordinate(random), coordinate(random));
        if (arcPointsCollinear(p0, p1, p2)) continue;
        const QPointF c = circumcentre(p0, p1, p2);
        const double r = distance(c, p0);
        if (r > 5000) continue;
        ++checked;
        auto direction = [&](const QPointF& p) {
            const double a = std::atan2(-(p.y() - c.y()), p.x() - c.x());
            return a < 0 ? a + 2 * pi : a;
        };
        // Counter-clockwise from P0 to P2; the other way when P1 is not on it.
        double from = direction(p0), sweep = direction(p2) - from;
        if (sweep < 0) sweep += 2 * pi;
        double toMiddle = direction(p1) - from;
        if (toMiddle < 0) toMiddle += 2 * pi;
        if (toMiddle > sweep) {
            from = direction(p2);
            sweep = 2 * pi - sweep;
        }
        const int pieces = 20000;
        double chords = 0;
        QPointF last = c + QPointF(r * std::cos(from), -r * std::sin(from));
        for (int i = 1; i <= pieces; ++i) {
            const double a = from + sweep * i / pieces;
            const QPointF next = c + QPointF(r * std::cos(a), -r * std::sin(a));
            chords += distance(last, next);
            last = next;
        }
        ZxArc arc;
        for (const QPointF& p : {p0, p1, p2}) arc.setPt(arc.m_pts.size(), p);
        EXPECT_NEAR(arc.getAngle(), sweep * 180 / pi, 1e-5);
        EXPECT_NEAR(arc.getDiameter(), 2 * r, 1e-7 * r);
        EXPECT_NEAR(arc.getLength(), chords, 1e-6 * chords);
        EXPECT_LT(distance(arc.getCenter(), c), 1e-7 * r);
    }
}

TEST_F(ArcTest, TheHitRegionFollowsTheArcDegreeByDegree) {
    // A quarter from (600, 400) up to (400, 200) around (400, 400).
    const double s = std::sqrt(0.5);
    std::unique_ptr<ZxShape> arc =
        makeShape(Arc, {{600, 400}, {400 + 200 * s, 400 - 200 * s}, {400, 200}});
    for (int degrees = 0; degrees <= 90; degrees += 5) {
        const double a = degrees * std::acos(-1.0) / 180;
        EXPECT_TRUE(arc->isMoved(QPointF(400 + 200 * std::cos(a), 400 - 200 * std::sin(a))))
            << degrees;
    }
    // Half the arc length of a degree (1.75) plus 5 to either side, not more.
    for (const QPointF miss : {QPointF(400, 400), QPointF(400 + 215 * s, 400 - 215 * s),
                               QPointF(400 + 185 * s, 400 - 185 * s), QPointF(400, 600)})
        EXPECT_FALSE(arc->isMoved(miss)) << miss.x() << "," << miss.y();

    // P1 on P2: the band along P0-P1.
    std::unique_ptr<ZxShape> folded = makeShape(Arc, {{100, 100}, {300, 100}, {300, 100}});
    EXPECT_TRUE(folded->isMoved(QPointF(200, 104)));
    EXPECT_FALSE(folded->isMoved(QPointF(200, 110)));
    // Two points: the chord's band, but not yet hit.
    std::unique_ptr<ZxShape> chord = makeShape(Arc, {{100, 100}, {300, 300}});
    EXPECT_TRUE(chord->getUpdateRegion(5).contains(QPoint(200, 200)));
    EXPECT_FALSE(chord->isMoved(QPointF(200, 200)));
    EXPECT_TRUE(makeShape(Arc, {{100, 100}})->getUpdateRegion(5).isEmpty());
}

// Three points within a ten-thousandth of their chord of a line make no
// circle: no measures, no label, a row of empty cells, a hit band along the
// points. Just above the tolerance the circle is large but bounded.
TEST_F(ArcTest, PointsOnALineMakeAChordAndNoMeasures) {
    const struct {
        const char* what;
        QList<QPointF> pts;
        QPointF hit;
        QPointF miss;
    } cases[] = {
        {"exactly on a line", {{100, 400}, {500, 400}, {900, 400}}, {700, 403}, {700, 420}},
        {"bulging a twentieth of a pixel",
         {{100, 400}, {500, 399.95}, {900, 400}},
         {300, 398},
         {300, 420}},
        {"middle point beyond the end",
         {{100, 100}, {700, 700}, {400, 400}},
         {650, 650},
         {650, 600}},
        {"ends on one spot", {{300, 300}, {500, 300}, {300, 300}}, {450, 302}, {450, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> arc = makeShape(Arc, c.pts);
        arc->m_showLabel = arc->m_shapeLabel;
        EXPECT_EQ(arc->getAngle(), -1);
        EXPECT_EQ(arc->getLength(), -1);
        EXPECT_EQ(arc->getDiameter(), -1);
        EXPECT_EQ(arc->getLabelUpdateRect(), QRectF(0, 0, 0, 0));
        EXPECT_EQ(arc->getDrawRect(), arc->getInsets(c.pts));
        EXPECT_TRUE(arc->isMoved(c.hit));
        EXPECT_FALSE(arc->isMoved(c.miss));
        tagShapeItem item;
        arc->getInfo(0, &item);
        EXPECT_TRUE(formatShapeItem(item).endsWith(QStringLiteral(",,,,,,,")))
            << formatShapeItem(item).toStdString();
    }

    // A bulge of 1.5e-4 of the chord is an arc, with a circle of some
    // 800,000 pixels whose degree squares stay far inside int coordinates.
    std::unique_ptr<ZxShape> flat = makeShape(Arc, {{0, 400}, {500, 399.85}, {1000, 400}});
    EXPECT_NEAR(flat->getDiameter(), 2 * 833333, 1000);
    EXPECT_GT(flat->getAngle(), 0);
    const QRect bounds = flat->getUpdateRegion(5).boundingRect();
    EXPECT_TRUE(bounds.contains(QPoint(500, 400)));
    EXPECT_LT(std::abs(double(bounds.left())), 1e8);
    EXPECT_LT(std::abs(double(bounds.bottom())), 1e8);
}

TEST_F(ArcTest, ShownLabelsStackLengthAngleDiameter) {
    std::unique_ptr<ZxShape> arc = makeShape(Arc, {{300, 200}, {200, 100}, {100, 200}});
    arc->m_showLabel = LabelBitLength | LabelBitAngle | LabelBitDiameter;
    const QString degrees = QString::fromUtf8("Ang:180.00° ");
    EXPECT_EQ(arc->getLabelUpdateRect(),
              expectedLabelBox(*arc, {"Len:314.16px ", degrees, "Dia:200.00px "}));
    // Calibrated at 0.5 um a pixel: lengths halve, the angle does not.
    env.calibrate(2e6, UnitUm);
    EXPECT_EQ(arc->getLabelUpdateRect(),
              expectedLabelBox(*arc, {"Len:157.08um ", degrees, "Dia:100.00um "}));
    tagShapeItem item;
    arc->getInfo(0, &item);
    EXPECT_DOUBLE_EQ(item.angle, 180);
    EXPECT_DOUBLE_EQ(item.diameter, 100);
    EXPECT_EQ(item.center, QPointF(100, 75));  // the border rectangle's centre
}

using ArcPaintTest = PaintTest;

TEST_F(ArcPaintTest, TheArcIsPaintedOnItsWayThroughTheMiddlePoint) {
    const QPointF centre(200, 150);
    auto at = [&](double degrees) {
        const double a = degrees * std::acos(-1.0) / 180;
        return centre + QPointF(100 * std::cos(a), -100 * std::sin(a));
    };
    const struct {
        const char* what;
        QList<double> via;  // directions of P0, P1, P2
        QList<double> inked;
        QList<double> blank;
    } cases[] = {
        {"upper half", {0, 90, 180}, {20, 90, 160}, {200, 270, 340}},
        {"lower half", {0, 270, 180}, {200, 270, 340}, {20, 90, 160}},
        {"three quarters", {0, 135, 270}, {45, 135, 225}, {300, 330}},
        {"across 0", {300, 0, 60}, {320, 10, 50}, {90, 180, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> arc = inked(Arc, {at(c.via[0]), at(c.via[1]), at(c.via[2])});
        arc->m_showLabel = 0;
        const QImage image = paint(*arc);
        for (const double d : c.inked) EXPECT_TRUE(near(image, at(d), isInk)) << d;
        for (const double d : c.blank) EXPECT_FALSE(near(image, at(d), isInk)) << d;
    }
    // Two points: the straight line; points on a line: the line through all.
    EXPECT_TRUE(near(paint(*inked(Arc, {{50, 50}, {350, 250}})), QPointF(200, 150), isInk));
    const QImage line = paint(*inked(Arc, {{50, 150}, {350, 150}, {200, 150}}));
    EXPECT_TRUE(near(line, QPointF(100, 150), isInk));
    EXPECT_TRUE(near(line, QPointF(300, 150), isInk));
    EXPECT_FALSE(near(line, QPointF(200, 100), isInk));
}

}  // namespace
}  // namespace measuretest
