// Where the histogram plot puts its markers, ticks and curves.
#include <gtest/gtest.h>

#include "dshow/pages_shared/histogram_plot.h"

namespace vandrel::pages {
namespace {

// Level n lies at x = 10 + 2n, so level 100 is at 210 and level 255 exactly on the right border,
// 520.
constexpr PlotRect kPlot{10, 5, 520, 105};  // 510 wide: two pixels a level

TEST(HistogramPlot, MarkerHitsAndDropLevels) {
    EXPECT_EQ(LevelX(kPlot, 0), 10);
    EXPECT_EQ(LevelX(kPlot, 100), 210);
    EXPECT_EQ(LevelX(kPlot, 255), 520);
    const struct {
        int x, y;
        MarkerHit hit;
    } hits[] = {
        {47, 50, MarkerHit::none},  {48, 50, MarkerHit::low},   {52, 5, MarkerHit::low},
        {53, 105, MarkerHit::none}, {50, 4, MarkerHit::none},   {50, 106, MarkerHit::none},
        {412, 60, MarkerHit::high}, {408, 60, MarkerHit::high},
    };
    // Levels 20 and 200 stand at x 50 and 410. The tolerance of 2 is inclusive, so 48 and 52 hit
    // and 47 and 53 miss; vertically the borders 5 and 105 still count, with no tolerance added.
    for (const auto& h : hits) {
        EXPECT_EQ(HitMarker(kPlot, 20, 200, h.x, h.y, 2), h.hit) << h.x << "," << h.y;
    }
    // Both markers stand at x 210, and the low one is tested first.
    EXPECT_EQ(HitMarker(kPlot, 100, 100, 210, 50, 2), MarkerHit::low) << "low first";
    const struct {
        int x;
        unsigned level;
    } drops[] = {{10, 0}, {11, 0}, {12, 1}, {-40, 0}, {520, 255}, {900, 255}, {265, 127}};
    // The level is rounded down: x 265 is 127.5 levels in and gives 127. Positions outside the
    // plot are held to 0 and 255.
    for (const auto& d : drops) EXPECT_EQ(LevelAtX(kPlot, d.x), d.level) << d.x;
    // The width is the divisor, so a plot of no width needs its own answer.
    EXPECT_EQ(LevelAtX(PlotRect{0, 0, 0, 10}, 5), 0u) << "a plot of no width";
}

// Tick k marks level 50k. In a plot 300 wide the third is at 150 × 300 / 255 = 176.47, cut to 176.
TEST(HistogramPlot, AxisTicks) {
    const int expected[] = {110, 210, 310, 410};
    for (unsigned k = 1; k <= 4; ++k) EXPECT_EQ(TickX(kPlot, k), expected[k - 1]) << k;
    EXPECT_EQ(TickX(PlotRect{0, 0, 300, 50}, 3), 176);
}

TEST(HistogramPlot, CurvesScaleToTheLargestCount) {
    HistogramChannel counts{};
    EXPECT_TRUE(CurvePoints(kPlot, counts).empty()) << "an empty histogram draws nothing";
    counts[0] = 50.0f;
    counts[128] = 200.0f;
    counts[255] = 100.0f;
    // Heights are relative to the largest count, here 200, over the plot's height of 100, and
    // start one pixel above the bottom: a count of 50 rises 25 pixels, to y 79.
    const std::vector<PlotPoint> points = CurvePoints(kPlot, counts);
    // Stops the test on a wrong size, since the lines below index up to 255.
    ASSERT_EQ(points.size(), 256u);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[0].y, 105 - 25 - 1);
    EXPECT_EQ(points[1].y, 104) << "a zero count lies on the bottom line";
    EXPECT_EQ(points[128].x, 10 + 256);
    EXPECT_EQ(points[128].y, 105 - 100 - 1);
    EXPECT_EQ(points[255].x, 520);
    EXPECT_EQ(points[255].y, 105 - 50 - 1);
}

// Levels 0 and 255 would fall on the frame at 10 and 520, so their lines are moved inside it.
// While a marker is dragged, its line stands at the pointer's x, 77 or 300, and the other line
// keeps the place of its level.
TEST(HistogramPlot, MarkerLinesStayInsideTheFrame) {
    MarkerLines lines = MarkerLinesOf(kPlot, 0, 255, {});
    EXPECT_EQ(lines.lowX, 11);
    EXPECT_EQ(lines.highX, 518);
    lines = MarkerLinesOf(kPlot, 50, 100, {});
    EXPECT_EQ(lines.lowX, 110);
    EXPECT_EQ(lines.highX, 210);
    lines = MarkerLinesOf(kPlot, 50, 100, {true, false, 77});
    EXPECT_EQ(lines.lowX, 77);
    EXPECT_EQ(lines.highX, 210);
    lines = MarkerLinesOf(kPlot, 50, 100, {false, true, 300});
    EXPECT_EQ(lines.lowX, 110);
    EXPECT_EQ(lines.highX, 300);
}

}  // namespace
}  // namespace vandrel::pages
