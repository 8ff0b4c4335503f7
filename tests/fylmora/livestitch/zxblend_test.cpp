// The canvas around the blend: positions and gates, the queue, growth, the
// background, getData and the crop rectangle.
#include "fylmora/livestitch/zxblend.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "canvas_fixture.h"

namespace fylmora {
namespace {

// Both must match the default geometry of the canvas fixture, because expected coverage counts and
// rectangles are built from them: one fully written frame covers 100 x 80 = 8000 pixels.
constexpr int kW = 100;  // frame size of the default geometry
constexpr int kH = 80;

// offsetToView changes x and y in place, from a position relative to the first frame to one on the
// canvas, so (0, 0) comes out as the origin.
TEST(CanvasPositions, FirstReportIsTheOriginValidAndQueued) {
    Canvas c;
    int x = 0, y = 0;
    bool far = false, outside = false;
    EXPECT_TRUE(c.blend->offsetToView(x, y, far, outside));
    EXPECT_EQ(cv::Point(x, y), c.geometry.origin());
    EXPECT_FALSE(far);
    EXPECT_FALSE(outside);
    // After the first report the last push stands at (411, 329), which is 11 and 9 px from the
    // origin (400, 320). That is just over the queue's limits of 10 and 8, so the first frame
    // passes even when it lies exactly on the origin.
    EXPECT_TRUE(c.blend->pushFrameToBlend(flatFrame(c.geometry, cv::Scalar::all(9)), x, y));
    EXPECT_EQ(c.blend->lastPush(), c.geometry.origin());
    // offsetFromView also writes into its arguments and undoes the conversion, canvas to view. The
    // copies keep x and y as the canvas position.
    int vx = x, vy = y;
    c.blend->offsetFromView(vx, vy);
    EXPECT_EQ(cv::Point(vx, vy), cv::Point(0, 0));
}

// The gate remembers earlier positions, so the steps form one sequence on one canvas and their
// order matters. Moving or removing a step changes what the later ones should return.
TEST(CanvasPositions, MotionGateOpensOnHalfAFrameOnStoppingOrForABadFrame) {
    Canvas c;  // thresholds 50 and 40
    struct Step {
        int x, y;
        bool sharp;
        bool valid;
    };
    std::vector<Step> steps{{0, 0, true, true},  // first report: the stage counts as stopped
                            {0, 0, true, false}};
    // These 24 steps end at x = 48, two pixels short of the threshold. Each step moves, so the
    // stage does not count as stopped and none may pass.
    for (int x = 2; x < 50; x += 2) steps.push_back({x, 0, true, false});  // 2 px per frame
    // The 50 px that opened the gate are used up by then, otherwise the step to 51 would pass as
    // well. Standing still passes once, on the first repeated position, and not again while the
    // stage rests.
    const std::vector<Step> rest{
        {50, 0, true, true},                          // 50 px accumulated
        {50, 0, true, true},                          // stopped
        {50, 0, true, false},                         // still stopped
        {51, 0, true, false},  {52, 0, false, true},  // an unsharp frame always passes
        {52, 39, true, false}, {52, 40, true, true},  // 40 px accumulated in y
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    const cv::Point o = c.geometry.origin();
    for (size_t i = 0; i < steps.size(); ++i) {
        // Sharpness has to be set before the position is tested, since isValidFrame takes it from
        // the canvas and not as an argument.
        c.blend->setSharp(steps[i].sharp);
        EXPECT_EQ(c.blend->isValidFrame(o.x + steps[i].x, o.y + steps[i].y), steps[i].valid)
            << "step " << i << " at (" << steps[i].x << ", " << steps[i].y << ")";
    }
}

// Far is measured from the last push and outside from the canvas edges, so the two are independent
// tests. No frame is pushed here, so each case is measured from the same (411, 329).
TEST(CanvasPositions, FarAndOutsideReports) {
    Canvas c;  // canvas 800 x 640, origin (400, 320); the first report sets the last push
    struct Case {
        int x, y;  // view position
        bool far;
        bool outside;
    };
    // View x = 112 is canvas x = 512, 101 px from 411 and so more than one frame width. View x =
    // 300 is canvas x = 700, where the frame ends at 800 and still fits; 301 would need column
    // 801. On the left, view x = -401 gives canvas x = -1.
    const Case cases[] = {
        {0, 0, false, false},   {111, 0, false, false},  // 100 px from (411, 329): one frame
        {112, 0, true, false},  {0, 89, false, false},  {0, 90, true, false},
        {300, 0, true, false},  // right edge exactly on the canvas edge
        {301, 0, true, true},   {0, 240, true, false},  {0, 241, true, true},
        {-400, 0, true, false}, {-401, 0, true, true},  {0, -321, true, true},
    };
    for (const Case& k : cases) {
        int x = k.x, y = k.y;
        bool far = false, outside = false;
        c.blend->offsetToView(x, y, far, outside);
        EXPECT_EQ(far, k.far) << k.x << ", " << k.y;
        EXPECT_EQ(outside, k.outside) << k.x << ", " << k.y;
    }
}

TEST(CanvasQueue, FramesWithinATenthOfAFrameAreRefusedUnlessTheLastBlendFailed) {
    Canvas c;
    // With the worker stopped in this callback no later blend can fail, and a failed blend would
    // lift the refusal that the cases below test.
    c.events.hold();  // the worker keeps the first frame's callback
    const cv::Mat frame = flatFrame(c.geometry, cv::Scalar::all(50));
    cv::Point last(200, 200);
    int x = last.x, y = last.y;
    ASSERT_TRUE(c.blend->pushFrameToBlend(frame, x, y));
    struct Case {
        int dx, dy;  // from the last queued frame; limits are 10 and 8
        bool queued;
    };
    // The limits are inclusive and a frame passes as soon as one axis exceeds its own: (10, 8) is
    // refused, (11, 0) is queued. Queued cases move the reference point, from (200, 200) to (211,
    // 200) and then (211, 209), so the last case is measured from there.
    const Case cases[] = {{5, 0, false}, {10, 8, false}, {-10, -8, false},
                          {11, 0, true}, {0, 9, true},   {0, -8, false}};
    for (const Case& k : cases) {
        int px = last.x + k.dx, py = last.y + k.dy;
        EXPECT_EQ(c.blend->pushFrameToBlend(frame, px, py), k.queued) << k.dx << ", " << k.dy;
        if (k.queued) last = cv::Point(px, py);
        // A refused frame must leave the last push alone. Otherwise many small moves would each be
        // refused and a slow drift would never get a frame queued.
        EXPECT_EQ(c.blend->lastPush(), last);
    }
}

TEST(CanvasQueue, AFailedBlendLetsTheNextCloseFrameThrough) {
    Canvas c;
    const cv::Mat frame = flatFrame(c.geometry, cv::Scalar::all(50));
    // Columns 0 to 69 of the canvas would still be hit, yet the blend fails: a frame has to lie on
    // the canvas as a whole.
    int x = -30, y = 100;  // not on the canvas: the blend fails
    ASSERT_TRUE(c.blend->pushFrameToBlend(frame, x, y));
    // The failure flag is set on the worker's side, so it may only be read after the event has
    // arrived.
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 1));
    EXPECT_TRUE(c.blend->lastBlendFailed());
    // 5 px is within the limit of 10, so only the failed blend can let this frame in.
    int nx = x + 5, ny = y;
    EXPECT_TRUE(c.blend->pushFrameToBlend(frame, nx, ny));
}

// The first frame is taken by the worker and no longer counts as queued, so the counts below start
// from an empty queue that nothing else drains.
TEST(CanvasQueue, AtMostElevenFramesWaitTheOldestDroppedFirst) {
    Canvas c;
    c.events.hold();
    const cv::Mat frame = flatFrame(c.geometry, cv::Scalar::all(70));
    int x = 0, y = 100;  // away from the first report's place: no report yet
    ASSERT_TRUE(c.blend->pushFrameToBlend(frame, x, y));
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 1));  // the worker waits in its callback
    for (int i = 1; i <= 11; ++i) {
        // Steps of 20 px stay clear of the 10 px limit, so each of the eleven frames, at x = 20 to
        // 220, is queued.
        int px = 20 * i, py = 100;
        ASSERT_TRUE(c.blend->pushFrameToBlend(frame, px, py));
        EXPECT_EQ(c.blend->queuedFrames(), static_cast<size_t>(i));
    }
    int px = 240, py = 100;
    // The twelfth frame is accepted and the count stays at eleven, because one waiting frame made
    // room for it.
    EXPECT_TRUE(c.blend->pushFrameToBlend(frame, px, py));
    EXPECT_EQ(c.blend->queuedFrames(), 11u);
    // Room is made before the distance is checked, so a refused push on a full queue still costs a
    // waiting frame.
    EXPECT_FALSE(c.blend->pushFrameToBlend(frame, px, py));  // too close, yet one dropped
    EXPECT_EQ(c.blend->queuedFrames(), 10u);
}

// The blended event means that a frame was dealt with, not that it was written. Whoever needs to
// know the difference asks lastBlendFailed after the event.
TEST(CanvasWorker, ReportsEveryFrameTakenWrittenOrNot) {
    Canvas c;
    const cv::Mat frame = flatFrame(c.geometry, cv::Scalar::all(90));
    int x = 900, y = 0;  // beyond the canvas
    ASSERT_TRUE(c.blend->pushFrameToBlend(frame, x, y));
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 1));
    EXPECT_TRUE(c.blend->lastBlendFailed());
    x = 100;
    ASSERT_TRUE(c.blend->pushFrameToBlend(frame, x, y));
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 2));
    EXPECT_FALSE(c.blend->lastBlendFailed());
    // Exactly one frame's area is covered, so the failed frame left no trace and the good one was
    // written completely.
    EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()), kW * kH);
}

TEST(CanvasWorker, AnErrorInABlendEndsTheWorkerWithEventOne) {
    Canvas c;
    // The canvas expects frames of 100 x 80. The push does not check the size, so the error arises
    // later in the worker.
    const cv::Mat wrongSize(50, 50, CV_8UC3, cv::Scalar::all(1));
    int x = 100, y = 100;
    ASSERT_TRUE(c.blend->pushFrameToBlend(wrongSize, x, y));
    ASSERT_TRUE(c.events.waitFor(StitchEventError, 1));
    EXPECT_EQ(c.events.count(StitchEventBlended), 0u);
    EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()), 0);
    // The worker has ended; frames still queue and the canvas still reads.
    x = 300;
    // This lies 200 px from the previous push, so the distance test plays no part and the result
    // shows only that the queue still accepts frames.
    EXPECT_TRUE(c.blend->pushFrameToBlend(flatFrame(c.geometry, cv::Scalar::all(1)), x, y));
    EXPECT_EQ(c.image().size(), cv::Size(800, 640));
}

// A marked rectangle written at `at`, to follow through a growth.
void writeMarker(CZxBlend& blend, cv::Point at) {
    cv::Mat marker(kH, kW, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat mask(kH, kW, CV_8UC1, cv::Scalar(255));
    // A failed ASSERT leaves only this helper, which therefore has to return void, and the calling
    // test goes on.
    ASSERT_TRUE(blend.readAndWrite(marker, mask, at.x, at.y, false));
}

// Each axis grows by itself, by 4 x 100 = 400 columns or 4 x 80 = 320 rows. Growth on the left or
// top moves the old content by that amount, while growth on the right or bottom leaves its
// coordinates unchanged.
TEST(CanvasGrowth, GrowsByFourFramesOnTheSideTheFrameLeaves) {
    struct Case {
        const char* side;
        cv::Point frame;  // canvas position that leaves the 800 x 640 canvas
        cv::Size grown;
        cv::Point shift;
    };
    // The positions are one pixel beyond the last that fits: 701 + 100 = 801 and 561 + 80 = 641.
    const Case cases[] = {
        {"left", {-1, 300}, {1200, 640}, {400, 0}},
        {"right", {701, 300}, {1200, 640}, {0, 0}},
        {"top", {300, -1}, {800, 960}, {0, 320}},
        {"bottom", {300, 561}, {800, 960}, {0, 0}},
        {"top left", {-1, -1}, {1200, 960}, {400, 320}},
        {"bottom right", {701, 561}, {1200, 960}, {0, 0}},
    };
    const cv::Point marker(150, 120);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.side);
        Canvas c;
        int vx = 0, vy = 0;
        bool far = false, outside = false;
        c.blend->offsetToView(vx, vy, far, outside);
        // The worker blends the first frame and then stays in its callback, so nothing writes to
        // the canvas between the copies taken before the growth and the comparison after it.
        c.events.hold();
        ASSERT_TRUE(c.blend->pushFrameToBlend(flatFrame(c.geometry, cv::Scalar::all(0)), vx, vy));
        ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 1));
        writeMarker(*c.blend, marker);
        const cv::Mat before = c.image();
        const cv::Mat maskBefore = c.blend->coverageMask();

        int x = k.frame.x, y = k.frame.y;
        // The position is passed by reference and moved with the canvas: (-1, 300) becomes (399,
        // 300), while (701, 300) stays as it is.
        c.blend->expandImg(x, y);
        EXPECT_EQ(cv::Point(x, y), k.frame + k.shift);
        EXPECT_EQ(c.blend->growOffset(), k.shift);
        // The last push has to move too, or the next distance test would compare positions from
        // before and after the growth.
        EXPECT_EQ(c.blend->lastPush(), c.geometry.origin() + k.shift);
        const cv::Mat after = c.image();
        ASSERT_EQ(after.size(), k.grown);
        const cv::Rect old(k.shift, before.size());
        EXPECT_EQ(cv::norm(after(old), before, cv::NORM_INF), 0);
        EXPECT_EQ(cv::norm(c.blend->coverageMask()(old), maskBefore, cv::NORM_INF), 0);
        // The first frame at (400, 320) and the marker at (150, 120) do not overlap, so the total
        // is two full frames. More would mean that the added area was marked as covered.
        EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()), 2 * kW * kH);
        // The added area shows the background (white with grey tiles).
        cv::Mat added = cv::Mat::ones(after.size(), CV_8UC1);
        added(old).setTo(0);
        // The comparisons work per channel and give 255 where one matches. After the conversion to
        // grey a pixel is 255 only if all three channels matched, so one wrong channel is enough
        // to be counted.
        cv::Mat greyOrWhite = (after == 255) | (after == 204);
        cv::cvtColor(greyOrWhite, greyOrWhite, cv::COLOR_RGB2GRAY);
        EXPECT_EQ(cv::countNonZero(added & (greyOrWhite != 255)), 0);

        int cx = 0, cy = 0, cw = 0, ch = 0;
        c.blend->getCropParams(cx, cy, cw, ch);
        // The crop follows the reported positions and not the written pixels, so the marker does
        // not widen it.
        EXPECT_EQ(cv::Rect(cx, cy, cw, ch),
                  cv::Rect(c.geometry.origin() + k.shift, cv::Size(kW, kH)));
    }
}

TEST(CanvasGrowth, FramesQueuedBeforeALeftOrTopGrowthMoveWithTheCanvas) {
    Canvas c;
    c.events.hold();
    int x = 100, y = 100;
    ASSERT_TRUE(c.blend->pushFrameToBlend(flatFrame(c.geometry, cv::Scalar::all(0)), x, y));
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 1));
    int qx = 200, qy = 200;
    ASSERT_TRUE(c.blend->pushFrameToBlend(flatFrame(c.geometry, cv::Scalar(40, 80, 120)), qx, qy));
    // Leaving at the top and the left at once shifts the canvas by (400, 320).
    int gx = -1, gy = -1;
    c.blend->expandImg(gx, gy);
    // The release must come after the growth. Before it, the worker could blend the second frame
    // at its old place and the test would show nothing.
    c.events.release();
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, 2));
    const cv::Mat mask = c.blend->coverageMask();
    const cv::Rect moved(200 + 400, 200 + 320, kW, kH);
    EXPECT_EQ(cv::countNonZero(mask(moved)), kW * kH);
    EXPECT_EQ(cv::countNonZero(mask(cv::Rect(200, 200, kW, kH))), 0);
    // The centre of the moved frame, row 560 and column 650, shows its own colour; the first frame
    // now ends at column 599 and row 499.
    EXPECT_EQ(c.image().at<cv::Vec3b>(moved.y + 40, moved.x + 50), cv::Vec3b(40, 80, 120));
}

TEST(CanvasGrowth, AFailedGrowthChangesNothing) {
    // Four frame widths of 600 million pixels exceed the largest image.
    CanvasGeometry g;
    // 4 x 600,000,000 = 2,400,000,000 columns, above 2,147,483,647, the largest value of a 32-bit
    // signed int.
    g.frameWidth = 600000000;
    g.frameHeight = 4;
    g.canvasWidth = 16;
    g.canvasHeight = 16;
    Canvas c(g);
    int x = -1, y = 0;
    try {
        c.blend->expandImg(x, y);
        FAIL() << "the growth did not fail";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, cv::Error::StsNoMem);
    }
    // The caller's position and the canvas state change only once the growth has succeeded, so a
    // caller that catches the exception can carry on with the old values.
    EXPECT_EQ(cv::Point(x, y), cv::Point(-1, 0));
    EXPECT_EQ(c.blend->growOffset(), cv::Point(0, 0));
    const CZxBlend::CanvasLayout layout = c.blend->canvasLayout();
    EXPECT_EQ(cv::Size(layout.width, layout.height), cv::Size(16, 16));
    // Not left growing: the canvas still reads and writes.
    std::vector<uchar> view(static_cast<size_t>(defaultStride(16, 24)) * 16);
    EXPECT_TRUE(c.blend->getData(view.data(), 16, 16, 0, 0, 0, 0));
    int cx = 0, cy = 0, cw = 0, ch = 0;
    c.blend->getCropParams(cx, cy, cw, ch);
    // Without a report the crop is the first frame's place, here from (8, 8) on. The canvas of 16
    // columns cuts its width to 8, while its 4 rows fit.
    EXPECT_EQ(cv::Rect(cx, cy, cw, ch), cv::Rect(8, 8, 8, 4));
}

// Style 0 is tiled and style 2 black; other values, such as 1 and the unlisted 5, give plain
// white.
cv::Mat expectedBackground(cv::Size size, int background) {
    if (background == 2) return cv::Mat(size, CV_8UC3, cv::Scalar::all(0));
    cv::Mat image(size, CV_8UC3, cv::Scalar::all(255));
    if (background != 0) return image;
    // 300 x 300: tile rows from the bottom, the bottom-left tile grey.
    const cv::Rect tiles[] = {{0, 172, 128, 128},
                              {256, 172, 44, 128},
                              {128, 44, 128, 128},
                              {0, 0, 128, 44},
                              {256, 0, 44, 44}};
    for (const cv::Rect& t : tiles) image(t).setTo(cv::Scalar::all(204));
    return image;
}

TEST(CanvasBackground, StylesAndTiles) {
    for (int background : {0, 1, 2, 5}) {
        SCOPED_TRACE(background);
        CanvasGeometry g;
        g.canvasWidth = 300;
        g.canvasHeight = 300;
        g.background = background;
        Canvas c(g);
        EXPECT_EQ(cv::norm(c.image(), expectedBackground({300, 300}, background), cv::NORM_INF), 0);
        EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()), 0);
    }
}

// A canvas with texture, so that every way of resizing gives another result.
struct TexturedCanvas : Canvas {
    // The four patches share no pixels, so each is written into an empty area as it is, and the
    // last one ends exactly at the corner (800, 640). The fixed seed makes runs repeatable. EXPECT
    // is used because a fatal assertion cannot stand in a constructor.
    TexturedCanvas() {
        cv::RNG rng(5);
        for (cv::Point at :
             {cv::Point(0, 0), cv::Point(100, 80), cv::Point(450, 300), cv::Point(700, 560)}) {
            cv::Mat noise(kH, kW, CV_8UC3);
            rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
            cv::Mat mask(kH, kW, CV_8UC1, cv::Scalar(255));
            EXPECT_TRUE(blend->readAndWrite(noise, mask, at.x, at.y, false));
        }
        whole = image();
    }
    cv::Mat whole;
};

TEST(CanvasView, GetDataResizesWithAreaWhenShrinkingAndLinearWhenEnlarging) {
    TexturedCanvas c;
    struct Case {
        cv::Rect region;  // width 0: the whole canvas
        cv::Size view;
        int interpolation;  // -1: copied unchanged
    };
    // One extra pixel per side, 64 x 48 to 65 x 49, already counts as enlarging. When region and
    // view have the same size, the pixels must come out without any resampling.
    const Case cases[] = {
        {{0, 0, 200, 160}, {100, 80}, cv::INTER_AREA},
        {{90, 70, 120, 100}, {45, 37}, cv::INTER_AREA},
        {{50, 50, 100, 80}, {300, 240}, cv::INTER_LINEAR},
        {{420, 280, 64, 48}, {65, 49}, cv::INTER_LINEAR},
        {{0, 0, 0, 0}, {800, 640}, -1},
        {{0, 0, 0, 0}, {400, 320}, cv::INTER_AREA},
        {{700, 560, 100, 80}, {100, 80}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.region << " -> " << k.view);
        const int stride = defaultStride(k.view.width, 24);
        std::vector<uchar> buffer(static_cast<size_t>(stride) * k.view.height);
        ASSERT_TRUE(c.blend->getData(buffer.data(), k.view.width, k.view.height, k.region.x,
                                     k.region.y, k.region.width, k.region.height));
        // This only wraps the buffer. The padded stride has to be given, or rows whose width is
        // not a multiple of four would be read askew.
        const cv::Mat got(k.view, CV_8UC3, buffer.data(), stride);
        const cv::Mat source = k.region.width == 0 ? c.whole : c.whole(k.region);
        cv::Mat expected;
        if (k.interpolation < 0) {
            expected = source;
        } else {
            cv::resize(source, expected, k.view, 0, 0, k.interpolation);
            cv::Mat other;
            // At an exact halving linear sampling averages the same 2 x 2 pixels as area does and
            // could not be told from it, so shrinking is compared with cubic.
            cv::resize(source, other, k.view, 0, 0,
                       k.interpolation == cv::INTER_AREA ? cv::INTER_CUBIC : cv::INTER_AREA);
            ASSERT_GT(cv::norm(expected, other, cv::NORM_INF), 0);  // the case can tell
        }
        EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0);
    }
}

TEST(CanvasView, RowsOfTheViewArePaddedToFourBytes) {
    TexturedCanvas c;
    // Three bytes per pixel give rows of 3, 6, 9, 12 and 15 bytes, padded to 4, 8, 12, 12 and 16.
    // Width 4 is the case without padding.
    for (int width : {1, 2, 3, 4, 5}) {
        const int stride = defaultStride(width, 24);
        EXPECT_EQ(stride % 4, 0);
        // The fill value shows whether getData writes into the padding, which it has to leave
        // alone.
        std::vector<uchar> buffer(static_cast<size_t>(stride) * 3, 0xAB);
        ASSERT_TRUE(c.blend->getData(buffer.data(), width, 3, 100, 80, width, 3));
        for (int row = 0; row < 3; ++row) {
            const uchar* line = buffer.data() + static_cast<size_t>(row) * stride;
            EXPECT_EQ(std::memcmp(line, c.whole.ptr(80 + row, 100), static_cast<size_t>(width) * 3),
                      0)
                << "width " << width << " row " << row;
            for (int pad = width * 3; pad < stride; ++pad) EXPECT_EQ(line[pad], 0xAB);
        }
    }
    EXPECT_EQ(defaultStride(3, 24), 12);
    EXPECT_EQ(defaultStride(4, 24), 12);
}

TEST(CanvasView, InvalidRegionsAndDestinationsAreRefusedUntouched) {
    TexturedCanvas c;
    struct Case {
        const char* what;
        bool nullDestination;
        cv::Size view;
        cv::Rect region;
    };
    // Only a width of exactly 0 stands for the whole canvas; a negative width or a height of 0 is
    // an error. The first two regions end at 850 of 800 columns and 680 of 640 rows.
    const Case cases[] = {
        {"past the right edge", false, {10, 10}, {750, 0, 100, 80}},
        {"past the bottom", false, {10, 10}, {0, 600, 100, 80}},
        {"left of the canvas", false, {10, 10}, {-1, 0, 100, 80}},
        {"negative height", false, {10, 10}, {0, 0, 100, -80}},
        {"zero height", false, {10, 10}, {0, 0, 100, 0}},
        {"negative width", false, {10, 10}, {0, 0, -100, 80}},
        {"empty view", false, {0, 10}, {0, 0, 100, 80}},
        {"negative view", false, {10, -10}, {0, 0, 100, 80}},
        {"no destination", true, {10, 10}, {0, 0, 100, 80}},
    };
    for (const Case& k : cases) {
        // A 10 x 10 view needs 32 x 10 = 320 bytes, so a write that should not happen would land
        // inside the buffer and be counted below.
        std::vector<uchar> buffer(4096, 0x5C);
        EXPECT_FALSE(c.blend->getData(k.nullDestination ? nullptr : buffer.data(), k.view.width,
                                      k.view.height, k.region.x, k.region.y, k.region.width,
                                      k.region.height))
            << k.what;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5C), 4096) << k.what;
    }
}

TEST(CanvasView, FrameSizedCopiesForTheEngineAgreeWithTheOutsideTest) {
    TexturedCanvas c;  // frames 100 x 80 on 800 x 640
    struct Case {
        cv::Point at;
        bool copied;
    };
    const Case cases[] = {{{0, 0}, true},    {{700, 560}, true}, {{450, 300}, true},
                          {{701, 0}, false}, {{0, 561}, false},  {{-1, 0}, false}};
    const CZxBlend::CanvasLayout layout = c.blend->canvasLayout();
    for (const Case& k : cases) {
        cv::Mat out(2, 2, CV_8UC3, cv::Scalar::all(7));
        // This shares the pixels of `out`, so equal data pointers later prove that a refused copy
        // neither replaced nor reallocated the caller's image.
        const cv::Mat before = out;
        EXPECT_EQ(c.blend->getRoiImg(k.at.x, k.at.y, out), k.copied) << k.at;
        EXPECT_EQ(c.blend->isOffsetInValid(k.at.x, k.at.y), !k.copied) << k.at;
        if (!k.copied) {
            EXPECT_EQ(out.data, before.data) << k.at;
            continue;
        }
        ASSERT_EQ(out.size(), cv::Size(kW, kH));
        EXPECT_EQ(cv::norm(out, c.whole(cv::Rect(k.at, out.size())), cv::NORM_INF), 0);
        // The result must not point into the canvas memory, otherwise later blends would change an
        // image that the engine still uses. The layout may be read once before the loop because
        // nothing grows the canvas here.
        const bool ownMemory =
            out.data < layout.data || out.data >= layout.data + layout.step * layout.height;
        EXPECT_TRUE(ownMemory) << k.at;
    }
}

TEST(CanvasCrop, BoundingBoxOfTheReportedFramesClippedToTheCanvas) {
    struct Case {
        const char* what;
        std::vector<cv::Point> reports;  // view positions
        cv::Rect crop;                   // canvas 800 x 640, origin (400, 320)
    };
    // The first frame's place always belongs to the box, so the single report (0, 20) gives a
    // height of 100 and not 80. Reports beyond the canvas count and are then clipped: view x =
    // 1000 is canvas x = 1400, which leaves columns 400 to 799.
    const Case cases[] = {
        {"no report: the first frame's place", {}, {400, 320, kW, kH}},
        {"down 20", {{0, 20}}, {400, 320, kW, kH + 20}},
        {"right 20", {{20, 0}}, {400, 320, kW + 20, kH}},
        {"up and left", {{0, 0}, {-50, -30}}, {350, 290, kW + 50, kH + 30}},
        {"a far jump past the right edge", {{0, 0}, {1000, 0}}, {400, 320, 400, kH}},
        {"far beyond the top left", {{-2000, -2000}}, {0, 0, 400 + kW, 320 + kH}},
    };
    for (const Case& k : cases) {
        Canvas c;
        for (cv::Point p : k.reports) {
            int x = p.x, y = p.y;
            bool far = false, outside = false;
            c.blend->offsetToView(x, y, far, outside);
        }
        int x = 0, y = 0, w = 0, h = 0;
        c.blend->getCropParams(x, y, w, h);
        EXPECT_EQ(cv::Rect(x, y, w, h), k.crop) << k.what;
        std::vector<uchar> buffer(static_cast<size_t>(defaultStride(w, 24)) * h);
        // A crop rectangle has to be usable as a getData region unchanged, which would fail if the
        // clipping left even one column outside.
        EXPECT_TRUE(c.blend->getData(buffer.data(), w, h, x, y, w, h)) << k.what;
    }
}

TEST(CanvasConstruction, RefusesOtherFormatsAndEmptySizes) {
    EventLog log;
    const cv::Point origin(10, 10);
    // The cast value 7 shows that a number without a named format is refused as well.
    for (eFylmoraFormat format : {FormatRgb48, FormatRgba32, FormatRgba64, eFylmoraFormat(7)}) {
        EXPECT_THROW(CZxBlend(format, 10, 10, 20, 20, origin, 0, &EventLog::callback, &log),
                     std::invalid_argument)
            << format;
    }
    EXPECT_THROW(CZxBlend(FormatRgb24, 0, 10, 20, 20, origin, 0, &EventLog::callback, &log),
                 std::invalid_argument);
    EXPECT_THROW(CZxBlend(FormatRgb24, 10, 10, 20, -1, origin, 0, &EventLog::callback, &log),
                 std::invalid_argument);
}

TEST(CanvasConstruction, BandLimitFollowsTheFrameSize) {
    struct Case {
        int width, height, levels;
    };
    const Case cases[] = {{1280, 960, 5}, {640, 480, 4}, {4096, 3000, 7}, {100, 80, 2}};
    for (const Case& k : cases) {
        // The canvas of 16 x 16 is smaller than each of these frames, so the limit can only come
        // from the frame size. Doubling both sides, 640 x 480 to 1280 x 960, adds one level.
        CZxBlend blend(FormatRgb24, k.width, k.height, 16, 16, {8, 8}, 0, nullptr, nullptr);
        EXPECT_EQ(blend.maxLevels(), k.levels) << k.width << " x " << k.height;
    }
}

}  // namespace
}  // namespace fylmora
