// The two angle shapes: their answers as a table (pi taken as 3.1415926, so
// a right angle reads 90.0000015), angles against true geometry, zero-length
// arms, the node of two lines (also at the image origin, none for parallel
// lines), arrow heads, directions, where the angle arcs, connectors and the
// extension are painted, and the hit band towards a node far away.
#include <random>

#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

using AngleTest = ShapeTest;

const double kTruePi = std::acos(-1.0);
// An angle of d true degrees as the shapes read it.
double shapeDegrees(double d) {
    return d * kTruePi / 3.1415926;
}

TEST_F(AngleTest, EveryCaseAnswersItsAngleLabelAndHandles) {
    const QString right = QString::fromUtf8("Ang:90.00° ");
    const ShapeAnswers cases[] = {
        {"right angle",
         Angle,
         {{10, 0}, {0, 0}, {0, -10}},
         {{Measure::Angle, shapeDegrees(90)}},
         {0, -10, 10, 10},
         {0, 0},
         {right},
         {{10, 0}, {0, 0}, {0, -10}}},
        {"straight angle",
         Angle,
         {{10, 0}, {0, 0}, {-10, 0}},
         {{Measure::Angle, shapeDegrees(180)}},
         {-10, 0, 20, 0},
         {0, 0},
         {QString::fromUtf8("Ang:180.00° ")},
         {{10, 0}, {0, 0}, {-10, 0}}},
        {"one arm without length",
         Angle,
         {{50, 50}, {50, 50}, {80, 90}},
         {},
         {50, 50, 30, 40},
         {50, 50},
         {},
         {{50, 50}, {50, 50}, {80, 90}}},
        {"one arm drawn",
         Angle,
         {{10, 0}, {0, 0}},
         {},
         {0, 0, 10, 0},
         {0, 0},
         {},
         {{10, 0}, {0, 0}}},
        {"two lines meeting beyond both",
         Angle4Pt,
         {{0, 0}, {10, 0}, {20, 10}, {20, 20}},
         {{Measure::Angle, shapeDegrees(90)}},
         {0, 0, 20, 20},
         {0, 0},
         {right},
         {{0, 0}, {10, 0}, {20, 10}, {20, 20}}},
        {"parallel lines",
         Angle4Pt,
         {{0, 0}, {10, 0}, {0, 5}, {10, 5}},
         {{Measure::Angle, 0}},
         {0, 0, 10, 5},
         {0, 0},
         {QString::fromUtf8("Ang:0.00° ")},
         {{0, 0}, {10, 0}, {0, 5}, {10, 5}}},
        {"a line without length",
         Angle4Pt,
         {{30, 40}, {60, 40}, {70, 70}, {70, 70}},
         {},
         {30, 40, 40, 30},
         {30, 40},
         {},
         {{30, 40}, {60, 40}, {70, 70}, {70, 70}}},
    };
    for (const ShapeAnswers& a : cases) checkShapeAnswers(a);

    std::unique_ptr<ZxShape> angle = makeShape(Angle, {{10, 0}, {0, 0}, {0, -10}});
    EXPECT_NEAR(angle->getAngle(), 90.0000015, 1e-7);
    EXPECT_NEAR(makeShape(Angle, {{10, 0}, {0, 0}, {-10, 0}})->getAngle(), 180.0000031, 1e-7);
    // The unit never scales an angle.
    env.calibrate(2e6, UnitUm);
    tagShapeItem item;
    angle->getInfo(0, &item);
    EXPECT_NEAR(item.angle, 90.0000015, 1e-7);
    EXPECT_EQ(item.center, QPointF(2.5, -2.5));
}

// Random shapes against the angle between the arms' directions by atan2;
// reversing line 2 of the four-point angle turns theta into 180 - theta.
TEST_F(AngleTest, AnglesAgreeWithTheArmsDirections) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    auto point = [&] { return QPointF(coordinate(random), coordinate(random)); };
    auto between = [](const QPointF& u, const QPointF& v) {
        double d = std::abs(std::atan2(u.y(), u.x()) - std::atan2(v.y(), v.x()));
        if (d > kTruePi) d = 2 * kTruePi - d;
        return shapeDegrees(d * 180 / kTruePi);
    };
    for (int i = 0; i < 200; ++i) {
        const QPointF a = point(), v = point(), b = point(), c = point();
        std::unique_ptr<ZxShape> angle = makeShape(Angle, {a, v, b});
        EXPECT_NEAR(angle->getAngle(), between(a - v, b - v), 1e-6);
        std::unique_ptr<ZxShape> lines = makeShape(Angle4Pt, {a, v, b, c});
        const double theta = lines->getAngle();
        EXPECT_NEAR(theta, between(v - a, c - b), 1e-6);
        std::unique_ptr<ZxShape> reversed = makeShape(Angle4Pt, {a, v, c, b});
        EXPECT_NEAR(reversed->getAngle(), shapeDegrees(180) - theta, 1e-6);
        EXPECT_GE(theta, 0);
        EXPECT_LE(theta, shapeDegrees(180));
    }
    // Arms along one line, where rounding puts the cosine past 1 or -1 now
    // and then: always an angle of 0 or 180.
    std::uniform_real_distribution<double> scale(0.01, 100);
    for (int i = 0; i < 500; ++i) {
        const QPointF v = point(), u = point() - QPointF(500, 500);
        const double k = scale(random);
        const double same = makeShape(Angle4Pt, {{0, 0}, u, v, v + k * u})->getAngle();
        EXPECT_NEAR(same, 0, 1e-5);
        const double opposite = makeShape(Angle, {v + u, v, v - k * u})->getAngle();
        // The arc cosine near -1 magnifies the rounding of the sides' squares.
        EXPECT_NEAR(opposite, shapeDegrees(180), 1e-4);
    }
}

TEST_F(AngleTest, TwoLinesMeetAtTheirNode) {
    const struct {
        const char* what;
        QList<QPointF> pts;
        bool found;
        QPointF node;
    } cases[] = {
        {"beyond both", {{0, 0}, {10, 0}, {20, 10}, {20, 20}}, true, {20, 0}},
        {"at the image origin", {{30, 0}, {60, 0}, {0, 30}, {0, 60}}, true, {0, 0}},
        {"crossing inside both", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}, true, {5, 5}},
        {"parallel", {{0, 0}, {10, 0}, {0, 5}, {10, 5}}, false, {0, 0}},
        {"one line without length", {{0, 0}, {10, 0}, {5, 5}, {5, 5}}, false, {0, 0}},
        {"three points", {{0, 0}, {10, 0}, {20, 10}}, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Zx4PtAngle shape;
        for (const QPointF& p : c.pts) shape.setPt(shape.m_pts.size(), p);
        bool found = !c.found;
        EXPECT_EQ(shape.getNode(&found), c.node);
        EXPECT_EQ(found, c.found);
    }
    // Random lines against the intersection solved from their parameters.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    for (int i = 0; i < 100; ++i) {
        Zx4PtAngle shape;
        for (int k = 0; k < 4; ++k) shape.setPt(k, QPointF(coordinate(random), coordinate(random)));
        const QPointF p = shape.m_pts[0], u = shape.m_pts[1] - p;
        const QPointF q = shape.m_pts[2], v = shape.m_pts[3] - q;
        const double cross = u.x() * v.y() - u.y() * v.x();
        if (std::abs(cross) < 1e3) continue;
        const double t = ((q.x() - p.x()) * v.y() - (q.y() - p.y()) * v.x()) / cross;
        bool found = false;
        const QPointF node = shape.getNode(&found);
        EXPECT_TRUE(found);
        EXPECT_LT(distance(node, p + t * u), 1e-6 * std::max(1.0, distance(node, p)));
    }
}

TEST_F(AngleTest, ArrowHeadsDirectionsAndSegments) {
    Zx4PtAngle shape;
    const struct {
        QPointF s, e, a, b;
    } heads[] = {
        {{0, 0}, {10, 0}, {2, -5.28}, {2, 5.28}},
        {{0, 10}, {0, 0}, {-5.28, 8}, {5.28, 8}},  // upwards
        {{0, 0}, {0, 10}, {5.28, 2}, {-5.28, 2}},  // downwards
        {{0, 0},
         {30, 40},
         {30 - 4.8 + 4.224, 40 - 6.4 - 3.168},
         {30 - 4.8 - 4.224, 40 - 6.4 + 3.168}},
    };
    for (const auto& h : heads) {
        QPointF a, b;
        shape.calArrowPt(h.s, h.e, a, b);
        EXPECT_LT(distance(a, h.a), 1e-9) << h.e.x() << "," << h.e.y();
        EXPECT_LT(distance(b, h.b), 1e-9) << h.e.x() << "," << h.e.y();
    }
    // Directions of a point seen from (50, 50): counter-clockwise on the
    // screen; the four-point angle says 360 for straight right.
    ZxAngle vertex;
    const struct {
        QPointF p;
        double fromVertex, fromNode;
    } directions[] = {
        {{60, 50}, 0, 360},   {{60, 40}, 45, 45},   {{50, 40}, 90, 90},   {{40, 40}, 135, 135},
        {{40, 50}, 180, 180}, {{40, 60}, 225, 225}, {{50, 60}, 270, 270}, {{60, 60}, 315, 315},
    };
    for (const auto& d : directions) {
        SCOPED_TRACE(d.fromVertex);
        EXPECT_NEAR(vertex.calcAngle(d.p, {50, 50}), d.fromVertex, 1e-4);
        EXPECT_NEAR(shape.calcAngle(d.p, {50, 50}), d.fromNode, 1e-4);
    }
    // On a segment: along x, or along y for an upright one; bounds count.
    EXPECT_TRUE(shape.nodeOnLine({10, 99}, {10, 0}, {20, 5}));
    EXPECT_TRUE(shape.nodeOnLine({20, -40}, {10, 0}, {20, 5}));
    EXPECT_FALSE(shape.nodeOnLine({21, 5}, {10, 0}, {20, 5}));
    EXPECT_TRUE(shape.nodeOnLine({99, 5}, {10, 0}, {10, 5}));
    EXPECT_FALSE(shape.nodeOnLine({10, 6}, {10, 0}, {10, 5}));
    double A, B, C;
    shape.getPara(&A, &B, &C, {1, 2}, {4, 8});
    for (const QPointF p : {QPointF(1, 2), QPointF(4, 8), QPointF(2.5, 5)})
        EXPECT_NEAR(A * p.x() + B * p.y() + C, 0, 1e-12);
}

// Lines nearly parallel meet some 35,000 pixels away: the bands towards the
// node reach as far as the image and no further.
TEST_F(AngleTest, BandsTowardsAFarNodeStopAtTheImage) {
    std::unique_ptr<ZxShape> lines =
        makeShape(Angle4Pt, {{100, 100}, {600, 600}, {100, 150}, {599, 650}});
    bool found = false;
    const QPointF node = static_cast<Zx4PtAngle&>(*lines).getNode(&found);
    ASSERT_TRUE(found);
    EXPECT_LT(node.x(), -20000);
    const QRegion region = lines->getUpdateRegion(5);
    // The window is the image grown by 6; the band reaches 5 beyond it.
    EXPECT_GE(region.boundingRect().top(), -20);
    EXPECT_GE(region.boundingRect().left(), -20);
    EXPECT_TRUE(lines->isMoved(QPointF(40, 40)));   // on the connector from P0
    EXPECT_TRUE(lines->isMoved(QPointF(20, 70)));   // on the connector from P2
    EXPECT_FALSE(lines->isMoved(QPointF(40, 60)));  // between them
}

using AnglePaintTest = PaintTest;

// Ink within the ring of radius 15 to 25 around the centre, in the
// direction range (screen degrees, counter-clockwise) from `from` to `to`.
int ringInk(const QImage& image, QPointF centre, double from, double to) {
    int n = 0;
    for (int y = qRound(centre.y()) - 26; y <= qRound(centre.y()) + 26; ++y)
        for (int x = qRound(centre.x()) - 26; x <= qRound(centre.x()) + 26; ++x) {
            const QPointF d = QPointF(x, y) - centre;
            const double r = std::hypot(d.x(), d.y());
            double a = std::atan2(-d.y(), d.x()) * 180 / kTruePi;
            if (a < 0) a += 360;
            if (r >= 15 && r <= 25 && a > from && a < to && image.valid(x, y))
                n += isInk(image.pixelColor(x, y));
        }
    return n;
}

TEST_F(AnglePaintTest, TheVertexArcLiesInsideTheMeasuredAngle) {
    const QPointF v(200, 150);
    const struct {
        const char* what;
        QPointF p0, p2;
        double from, to;  // the arc's directions, arms excluded
    } cases[] = {
        {"right angle up and right", {300, 150}, {200, 50}, 10, 80},
        {"arms straddling 0", {290, 110}, {290, 190}, 340, 360},
        {"obtuse, down and left", {100, 150}, {250, 240}, 190, 290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZxShape> angle = inked(Angle, {c.p0, v, c.p2});
        angle->m_penWidth = 1;
        angle->m_showLabel = 0;
        const QImage image = paint(*angle);
        EXPECT_GT(ringInk(image, v, c.from, c.to), 5);
        // Opposite the angle there is no arc.
        const double opposite = std::fmod((c.from + c.to) / 2 + 180, 360);
        EXPECT_EQ(ringInk(image, v, opposite - 20, opposite + 20), 0);
    }
    // No arc for an arm without length.
    std::unique_ptr<ZxShape> flat = inked(Angle, {v, v, {300, 150}});
    flat->m_showLabel = 0;
    const QImage image = paint(*flat);
    EXPECT_EQ(ringInk(image, v, 5, 355), 0);
}

TEST_F(AnglePaintTest, TheNodeGetsConnectorsAnArcAndAnExtension) {
    // Line 1 ends 50 short of the node (200, 100), line 2 starts 50 below it.
    std::unique_ptr<ZxShape> lines =
        inked(Angle4Pt, {{100, 100}, {150, 100}, {200, 150}, {200, 200}});
    lines->m_penWidth = 1;
    lines->m_showLabel = 0;
    const QImage image = paint(*lines);
    EXPECT_GE(inkChanges(image, QPointF(155, 100), QPointF(195, 100)), 4);  // N-P1, dashed
    EXPECT_GE(inkChanges(image, QPointF(200, 105), QPointF(200, 145)), 4);  // N-P2, dashed
    EXPECT_GE(inkChanges(image, QPointF(225, 100), QPointF(275, 100)), 4);  // extension
    EXPECT_FALSE(near(image, QPointF(290, 100), isInk));                    // 80 long
    EXPECT_GT(ringInk(image, {200, 100}, 280, 350), 3);  // right of and below the node
    EXPECT_EQ(ringInk(image, {200, 100}, 100, 170), 0);

    // Parallel lines: nothing between them.
    std::unique_ptr<ZxShape> parallel =
        inked(Angle4Pt, {{100, 100}, {300, 100}, {100, 200}, {300, 200}});
    parallel->m_showLabel = 0;
    const QImage plain = paint(*parallel);
    EXPECT_EQ(countIn(plain, QRect(90, 110, 220, 80), isInk), 0);

    // A node at the image origin still gets its arc (seen here shifted).
    ZxShape::m_offset = QPointF(100, 100);
    std::unique_ptr<ZxShape> origin = inked(Angle4Pt, {{30, 0}, {60, 0}, {0, 30}, {0, 60}});
    origin->m_penWidth = 1;
    origin->m_showLabel = 0;
    const QImage shifted = paint(*origin);
    EXPECT_GT(ringInk(shifted, {100, 100}, 280, 350), 3);
    EXPECT_GE(inkChanges(shifted, QPointF(103, 100), QPointF(127, 100)), 2);
}

}  // namespace
}  // namespace measuretest
