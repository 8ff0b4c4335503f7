// The banded region lookup answers as QRegion::contains does, point for
// point, on the hit regions of long strokes, rings, frames and unions of
// scattered rectangles, and on empty and one-rectangle regions.
#include <gtest/gtest.h>

#include <random>

#include "measure/shapes/region_lookup.h"
#include "tests/app/measure/shapes/shape_fixture.h"

namespace measuretest {
namespace {

// Compares the two lookups at every pixel of the area and stops at the first difference. The count
// of inside points makes sure that the area really met a region that is not empty, since agreeing
// on misses alone would prove little.
void expectSameAsQRegion(const QRegion& region, const QRect& area) {
    int inside = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool expected = region.contains(QPoint(x, y));
            inside += expected;
            ASSERT_EQ(regionContains(region, QPoint(x, y)), expected) << x << "," << y;
        }
    }
    if (!region.isEmpty()) {
        EXPECT_GT(inside, 0);
    }
}

using RegionLookupTest = ShapeTest;

TEST_F(RegionLookupTest, AnswersAsQRegionDoes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-9, 9);
    // A random walk of 401 points with steps of up to 9 along each axis crosses itself often,
    // which gives a region of many small rectangles.
    QList<QPointF> stroke = {{300, 300}};
    for (int i = 0; i < 400; ++i) stroke << stroke.last() + QPointF(step(random), step(random));
    std::unique_ptr<ZxShape> curve = makeShape(Curve, stroke);
    std::unique_ptr<ZxShape> ring = makeShape(Circle2Pt, {{100, 100}, {260, 190}});
    std::unique_ptr<ZxShape> frame = makeShape(Rect, {{20, 30}, {90, 70}});
    QRegion scattered;
    std::uniform_int_distribution<int> coordinate(0, 300);
    for (int i = 0; i < 60; ++i)
        scattered += QRect(coordinate(random), coordinate(random), 1 + i % 23, 1 + i % 17);

    const struct {
        const char* what;
        QRegion region;
    } cases[] = {
        {"curve band", curve->getUpdateRegion(5)},       {"circle ring", ring->getUpdateRegion(5)},
        {"rectangle frame", frame->getUpdateRegion(5)},  {"scattered rectangles", scattered},
        {"one rectangle", QRegion(QRect(40, 50, 7, 3))}, {"empty", QRegion()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two extra pixels on each side test the misses just outside the region. The 7 by 3
        // rectangle is thus tried at 11 * 7 = 77 points, of which 21 are inside. An empty region
        // has no bounds to grow, so a fixed square is used.
        const QRect area = c.region.isEmpty() ? QRect(0, 0, 20, 20)
                                              : c.region.boundingRect().adjusted(-2, -2, 2, 2);
        expectSameAsQRegion(c.region, area);
    }
}

}  // namespace
}  // namespace measuretest
