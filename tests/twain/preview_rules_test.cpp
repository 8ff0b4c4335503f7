// The preview's rules: zoom limits and steps, the fit and full-screen zooms,
// the frame-rate limit, scrolling, and the rectangles' drags, mirroring and
// hit tests.
#include <gtest/gtest.h>

#include "twain/preview/preview_scroll_bars.h"
#include "twain/preview/rectangles.h"
#include "twain/preview/view_rules.h"
#include "twain/preview/zoom.h"

namespace vandrel::twain {
namespace {

TEST(PreviewZoom, StaysBetweenATenthAndTenTimes) {
    struct Row {
        int n, d;
        std::optional<Zoom> zoom;
    } rows[] = {
        {100, 100, Zoom{100, 100}}, {1, 100, Zoom{1, 10}},  {2000, 100, Zoom{1000, 100}},
        {50, 100, Zoom{50, 100}},   {0, 100, std::nullopt}, {-5, 100, std::nullopt},
        {100, 0, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LimitedZoom(row.n, row.d), row.zoom) << row.n << "/" << row.d;
    EXPECT_EQ(*LimitedZoom(1, 100), (Zoom{1, 10})) << "1/10";
}

TEST(PreviewZoom, WheelStepsThroughTheTable) {
    struct Row {
        Zoom current;
        int delta;
        std::optional<int> step;
    } rows[] = {
        {{400, 100}, 120, std::nullopt}, {{10, 100}, 120, 25},   {{67, 100}, -120, 50},
        {{10, 100}, -120, std::nullopt}, {{1, 3}, 120, 50},      {{1, 3}, -120, 33},
        {{100, 100}, 0, std::nullopt},   {{1000, 1000}, -1, 80},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WheelZoomStep(row.current, row.delta), row.step)
            << row.current.numerator << "/" << row.current.denominator << " by " << row.delta;
}

TEST(PreviewZoom, FitGuardsAnEmptyImageAndCountsTheRightBars) {
    EXPECT_EQ(FitPercent({800, 600}, 1600, 1200), 50);
    EXPECT_EQ(FitPercent({800, 600}, 400, 300), 200) << "no upper limit";
    EXPECT_EQ(FitPercent({800, 600}, 0, 1200), std::nullopt);
    EXPECT_EQ(FitPercent({800, 600}, 1600, 0), std::nullopt);
    const ScrollBarThickness bars{17, 19};
    const ClientArea area = AreaWithoutBars({780, 580}, true, true, bars);
    EXPECT_EQ(area.height, 597) << "the horizontal bar's height goes back to the height";
    EXPECT_EQ(area.width, 799) << "the vertical bar's width goes back to the width";
    EXPECT_EQ(AreaWithoutBars({780, 580}, false, true, bars).height, 580);
}

TEST(PreviewZoom, FullScreenFillsByTheTighterAxis) {
    EXPECT_EQ(FullScreenZoom({1920, 1080}, 2000, 2000), (Zoom{1080, 2000}));
    EXPECT_EQ(FullScreenZoom({1920, 1080}, 4000, 1000), (Zoom{1920, 4000}));
    EXPECT_EQ(FullScreenZoom({1920, 1080}, 0, 1000), (Zoom{100, 100}));
}

TEST(PreviewView, FrameRateLimitFollowsSizeAndScreen) {
    struct Row {
        uint32_t w, h, screen, limit;
    } rows[] = {
        {3264, 2448, 1080, 31}, {1280, 800, 768, 0},    {5472, 3648, 1080, 13},
        {5472, 3648, 8000, 2},  {4000, 3000, 1080, 22}, {2560, 1922, 1080, 31},
        {640, 480, 1080, 45},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FrameRateLimit(row.w, row.h, row.screen), row.limit)
            << row.w << "x" << row.h << " on " << row.screen;
}

TEST(PreviewView, ScrollRequestsStayInTheRange) {
    struct Row {
        PreviewScrollRequest request;
        int current, expected;
    } rows[] = {
        {{0}, 50, 40},
        {{1}, 50, 60},
        {{2}, 250, 0},
        {{3}, 50, 200},
        {{5, 120}, 0, 120},
        {{6}, 77, 0},
        {{7}, 0, 200},
        {{4}, 33, 33},
        {{0, 0, 30, true}, 50, 80},
        {{0, 0, -90, true}, 50, 0},
        {{0, 0, 900, true}, 50, 200},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PreviewScrollTarget(row.request, row.current, 499, 300), row.expected)
            << row.request.code << " from " << row.current;
}

TEST(PreviewRectangles, HandlesPassingTheirOppositeBecomeTheMirroredOne) {
    const ImageBounds image{1000, 800};
    const ImageRect r{100, 100, 200, 200};
    struct Row {
        const char* what;
        int handle;
        double dx, dy;
        ImageRect rect;
        int after;
    } rows[] = {
        {"move", 0, 10, -20, {110, 80, 210, 180}, 0},
        {"move stopped at the edges", 0, -500, 900, {0, 700, 100, 800}, 0},
        {"top-left inward", 1, 10, 10, {110, 110, 200, 200}, 1},
        {"top-left past bottom-right", 1, 150, 130, {200, 200, 250, 230}, 5},
        {"top-left past the right only", 1, 150, 0, {200, 100, 250, 200}, 3},
        {"top middle past the bottom", 2, 50, 150, {100, 200, 200, 250}, 6},
        {"right middle past the left", 4, -150, 0, {50, 100, 100, 200}, 8},
        {"bottom-right kept in the image", 5, 2000, 2000, {100, 100, 1000, 800}, 5},
        {"left middle out of the image", 8, -500, 0, {0, 100, 200, 200}, 8},
    };
    for (const Row& row : rows) {
        const DraggedRect dragged = DragRectangle(r, row.handle, row.dx, row.dy, image);
        EXPECT_EQ(dragged.rect, row.rect) << row.what;
        EXPECT_EQ(dragged.handle, row.after) << row.what;
    }
    EXPECT_EQ(CursorOfHandle(5), HandleCursor::kNorthWestSouthEast);
    EXPECT_EQ(CursorOfHandle(2), HandleCursor::kNorthSouth);
    EXPECT_EQ(CursorOfHandle(7), HandleCursor::kNorthEastSouthWest);
    EXPECT_EQ(CursorOfHandle(8), HandleCursor::kWestEast);
    EXPECT_EQ(CursorOfHandle(0), HandleCursor::kSizeAll);
}

TEST(PreviewRectangles, FlipsMirrorWhatTheCameraGets) {
    const ImageBounds image{1000, 800};
    const ImageRect r{0, 10, 100, 50};
    EXPECT_EQ(MirrorByFlips(r, true, false, image), (ImageRect{900, 10, 1000, 50}));
    EXPECT_EQ(MirrorByFlips(r, false, true, image), (ImageRect{0, 750, 100, 790}));
    EXPECT_EQ(MirrorByFlips(r, true, true, image), (ImageRect{900, 750, 1000, 790}));
    EXPECT_EQ(MirrorByFlips(r, false, false, image), r);
}

TEST(PreviewRectangles, HitTestFindsHandlesFirstThenTheInside) {
    // At 50 %, shifted by (10, 20): the rectangle covers (60, 70)..(110, 120) on screen.
    const ScreenMapping mapping{{50, 100}, {10, 20}};
    const ImageRect r{100, 100, 200, 200};
    struct Row {
        ScreenPoint point;
        int hit;
    } rows[] = {
        {{60, 70}, 1},  {{63, 73}, 1},   {{64, 74}, 0},  {{85, 70}, 2},  {{110, 70}, 3},
        {{110, 95}, 4}, {{110, 120}, 5}, {{85, 120}, 6}, {{60, 120}, 7}, {{60, 95}, 8},
        {{85, 95}, 0},  {{200, 95}, -1}, {{56, 70}, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HitTestRect(r, mapping, 3, row.point), row.hit)
            << row.point.x << "," << row.point.y;
}

}  // namespace
}  // namespace vandrel::twain

namespace vandrel::twain {
namespace {

TEST(PreviewBarsPlan, BarsForOverflowingAxesAndTheOnesTheyCause) {
    const ScrollBarThickness bars{17, 17};
    struct Row {
        const char* what;
        ClientArea zoomed;
        bool horizontal, vertical;
        int hPage, vPage;
    } rows[] = {
        {"fits", {800, 600}, false, false, 0, 0},
        {"wider only", {1000, 500}, true, false, 800, 0},
        {"wider, and the bar makes it taller", {1000, 590}, true, true, 783, 583},
        {"taller, and the bar makes it wider", {790, 700}, true, true, 783, 583},
        {"both", {2000, 2000}, true, true, 783, 583},
    };
    for (const Row& row : rows) {
        const PreviewBars plan = PlanPreviewBars(row.zoomed, {800, 600}, bars);
        EXPECT_EQ(plan.horizontal.shown, row.horizontal) << row.what;
        EXPECT_EQ(plan.vertical.shown, row.vertical) << row.what;
        if (row.horizontal) {
            EXPECT_EQ(plan.horizontal.max, row.zoomed.width - 1) << row.what;
            EXPECT_EQ(plan.horizontal.page, row.hPage) << row.what;
        }
        if (row.vertical) EXPECT_EQ(plan.vertical.page, row.vPage) << row.what;
    }
}

}  // namespace
}  // namespace vandrel::twain
