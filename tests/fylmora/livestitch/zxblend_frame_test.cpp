// Blending one frame into the canvas: the band choice, the tracking verdict,
// the search square, copying, ring blends, position refinement on real
// frames, and a pan composed at its true offsets.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdlib>

#include "canvas_fixture.h"
#include "fylmora/livestitch/zxblend.h"
#include "fylmora/support/metrics.h"
#include "fylmora/support/testdata.h"

namespace fylmora {
namespace {

TEST(BlendBands, ChoiceFollowsTheNarrowestPaintedExtentAndTheBrightness) {
    // 1280 x 960 frames: at most 5 bands.
    CZxBlend blend(FormatRgb24, 1280, 960, 1280, 960, {0, 0}, 0, nullptr, nullptr);
    ASSERT_EQ(blend.maxLevels(), 5);
    const auto leftStrip = [](int width) {
        cv::Mat mask(960, 1280, CV_8UC1, cv::Scalar(0));
        mask.colRange(0, width).setTo(255);
        return mask;
    };
    cv::Mat corner(960, 1280, CV_8UC1, cv::Scalar(0));
    corner.at<uchar>(0, 0) = 255;
    struct Case {
        const char* what;
        cv::Mat mask;
        int diff;
        bool seam;
        int bands;
    };
    const Case cases[] = {
        {"strip 300, brighter", leftStrip(300), 10, true, 5},
        {"strip 300, even", leftStrip(300), 0, true, 4},
        {"strip 300, darker", leftStrip(300), -10, true, 5},
        {"strip 300, diff 1", leftStrip(300), 1, true, 4},
        {"strip 300, diff -1", leftStrip(300), -1, true, 4},
        {"strip 300, diff -2", leftStrip(300), -2, true, 5},
        {"strip 300, diff 2", leftStrip(300), 2, true, 5},
        {"strip 40, even", leftStrip(40), 0, true, 3},
        {"strip 40, darker", leftStrip(40), -2, true, 2},
        {"all painted", cv::Mat(960, 1280, CV_8UC1, cv::Scalar(255)), 0, false, 5},
        {"nothing painted", cv::Mat(960, 1280, CV_8UC1, cv::Scalar(0)), 0, false, 5},
        {"only a corner pixel", corner, 0, false, 1},
    };
    for (const Case& k : cases) {
        int bandWidth = 0, bands = 0;
        EXPECT_EQ(blend.calMinWidth(k.mask, bandWidth, bands, k.diff), k.seam) << k.what;
        EXPECT_EQ(bands, k.bands) << k.what;
        EXPECT_EQ(bandWidth, 1 << (k.bands + 2)) << k.what;
    }
}

TEST(BlendTracking, OnlyFollowedCornersJudgeThePosition) {
    struct Case {
        const char* what;
        int followed;        // corners with status 1
        int lost;            // corners with status 0 (huge error and motion)
        float error;         // of every followed corner
        cv::Point2f motion;  // of every followed corner
        bool tracked;
        bool keep;
        cv::Point shift;
    };
    const Case cases[] = {
        {"error 35.0 keeps", 11, 0, 35.0f, {0, 0}, true, true, {0, 0}},
        {"error 35.5 drops", 11, 0, 35.5f, {0, 0}, true, false, {0, 0}},
        {"ten corners decide nothing", 10, 0, 1.0f, {3, 3}, false, true, {0, 0}},
        {"lost corners do not count", 10, 5, 1.0f, {3, 3}, false, true, {0, 0}},
        {"lost corners neither err nor move", 11, 5, 1.0f, {0, 0}, true, true, {0, 0}},
        {"halves round away from zero", 11, 0, 1.0f, {2.5f, -0.4f}, true, true, {-3, 0}},
        {"small motion leaves it", 11, 0, 1.0f, {0.4f, 0.4f}, true, true, {0, 0}},
        {"moves against the motion", 12, 1, 1.0f, {-2.5f, 1.6f}, true, true, {3, -2}},
    };
    for (const Case& k : cases) {
        std::vector<cv::Point2f> from, to;
        std::vector<unsigned char> status;
        std::vector<float> error;
        for (int i = 0; i < k.followed + k.lost; ++i) {
            const bool lost = i % 2 == 1 && i / 2 < k.lost;  // lost ones interleaved
            const cv::Point2f p(10.0f * i, 5.0f * i);
            from.push_back(p);
            to.push_back(lost ? p + cv::Point2f(50, 50) : p + k.motion);
            status.push_back(lost ? 0 : 1);
            error.push_back(lost ? 1000.0f : k.error);
        }
        const TrackVerdict v = judgeTracking(from, to, status, error);
        EXPECT_EQ(v.tracked, k.tracked) << k.what;
        if (!k.tracked) continue;
        EXPECT_EQ(v.keep, k.keep) << k.what;
        if (k.keep) {
            EXPECT_EQ(v.shift, k.shift) << k.what;
        }
    }
}

TEST(BlendSearchSquare, LiesOnTheMostTexturedPlaceAwayFromTheBorder) {
    struct Case {
        cv::Size image;
        cv::Rect texture;  // noise on black; empty: all black
        cv::Rect expected;
    };
    const Case cases[] = {
        {{1280, 960}, {}, {10, 10, 170, 170}},
        {{1280, 960}, {600, 400, 170, 170}, {600, 400, 170, 170}},
        {{1280, 960}, {1110, 790, 170, 170}, {1104, 784, 170, 170}},  // kept off the edge
        {{320, 240}, {120, 100, 80, 80}, {120, 100, 80, 80}},
    };
    for (const Case& k : cases) {
        cv::Mat image(k.image, CV_8UC1, cv::Scalar(0));
        if (!k.texture.empty()) cv::RNG(3).fill(image(k.texture), cv::RNG::UNIFORM, 0, 256);
        const cv::Rect found = CZxBlend::findSearchErea(image);
        EXPECT_EQ(found.size(), k.expected.size()) << k.image;
        // On the texture within a tenth of its side (the map is a tenth of the image).
        EXPECT_LE(std::abs(found.x - k.expected.x), k.expected.width / 10 + 10) << k.image;
        EXPECT_LE(std::abs(found.y - k.expected.y), k.expected.height / 10 + 10) << k.image;
    }
    // No room for a square: a position that the refinement refuses.
    cv::Mat tiny(9, 9, CV_8UC1, cv::Scalar(7));
    EXPECT_LT(CZxBlend::findSearchErea(tiny).x, 0);
}

// A canvas of 320 x 240 frames over the scene: scene pixel p is canvas pixel
// p + kPlace.
const cv::Point kPlace(40, 40);

struct SceneCanvas : Canvas {
    SceneCanvas() : Canvas(geometry()) {}
    static CanvasGeometry geometry() {
        CanvasGeometry g;
        g.frameWidth = 320;
        g.frameHeight = 240;
        g.canvasWidth = 1040;
        g.canvasHeight = 800;
        return g;
    }
    static cv::Point place(cv::Point2d offset) {
        return cv::Point(static_cast<int>(std::lround(offset.x)),
                         static_cast<int>(std::lround(offset.y))) +
               kPlace;
    }
};

TEST(BlendFrame, AnUncoveredPlaceTakesTheFrameUnchanged) {
    SceneCanvas c;
    const testkit::Pan pan = testkit::loadPan("pan_int");
    int x = 300, y = 200;
    ASSERT_TRUE(c.blend->blend(pan.frames[0], x, y));
    EXPECT_EQ(cv::Point(x, y), cv::Point(300, 200));
    const cv::Rect rect(x, y, 320, 240);
    EXPECT_EQ(cv::norm(c.image()(rect), pan.frames[0], cv::NORM_INF), 0);
    const cv::Mat mask = c.blend->coverageMask();
    EXPECT_EQ(cv::countNonZero(mask(rect)), rect.area());
    EXPECT_EQ(cv::countNonZero(mask), rect.area());
}

TEST(BlendFrame, ACoveredPlaceKeepsOnlyARingOfTheOldContent) {
    SceneCanvas c;  // 320 x 240 frames: at most 3 bands
    const testkit::Pan pan = testkit::loadPan("pan_int");
    const cv::Mat old = pan.frames[0].clone();
    cv::Mat brighter;
    old.convertTo(brighter, -1, 1.0, 20.0);
    cv::Mat covered(240, 320, CV_8UC1, cv::Scalar(255));
    cv::Mat out;
    c.blend->fillOverlapArea(old.clone(), covered, brighter, out);
    ASSERT_EQ(out.type(), CV_8UC3);
    // No seam, brighter by 20: 3 bands, band width 32; a ring of 16 px keeps
    // the old content (blended over the bands), the interior is the new frame.
    EXPECT_EQ(cv::countNonZero(covered), 320 * 240 - (320 - 32) * (240 - 32));
    cv::Mat border(240, 320, CV_8UC1, cv::Scalar(255));
    border(cv::Rect(2, 2, 316, 236)).setTo(0);
    const cv::Rect interior(48, 48, 320 - 96, 240 - 96);
    EXPECT_LT(testkit::meanAbsDiff(out, old, border), 6.0);
    EXPECT_LT(testkit::meanAbsDiff(out(interior), brighter(interior)), 1.0);
}

TEST(BlendFrame, AFrameTouchingTheLastColumnOrRowIsWritten) {
    Canvas c;  // frames 100 x 80 on 800 x 640
    const cv::Mat frame = flatFrame(c.geometry, cv::Scalar(1, 2, 3));
    struct Case {
        cv::Point at;
        bool written;
    };
    const Case cases[] = {{{700, 0}, true},  {{0, 560}, true},  {{700, 560}, true},
                          {{701, 0}, false}, {{0, 561}, false}, {{-1, 0}, false},
                          {{0, -1}, false}};
    for (const Case& k : cases) {
        int x = k.at.x, y = k.at.y;
        bool outside = false, far = false;
        int vx = x - 400, vy = y - 320;
        c.blend->offsetToView(vx, vy, far, outside);
        EXPECT_EQ(outside, !k.written) << k.at;  // the two tests agree
        EXPECT_EQ(c.blend->blend(frame, x, y), k.written) << k.at;
    }
    int x = 0, y = 0;
    EXPECT_FALSE(c.blend->blend(cv::Mat(), x, y));  // no pixels
}

TEST(BlendFrame, RefinementMovesAMisplacedFrameToItsTruePlace) {
    // Frames 1 and 2 of the integer pan overlap by 120 columns.
    const testkit::Pan pan = testkit::loadPan("pan_int");
    const cv::Point errors[] = {{3, -2}, {-3, 2}, {2, 3}, {-2, -3}, {3, 3}, {0, 0}};
    for (const cv::Point error : errors) {
        SceneCanvas c;
        cv::Point first = SceneCanvas::place(pan.offsets[1]);
        ASSERT_TRUE(c.blend->blend(pan.frames[1], first.x, first.y));
        const cv::Point truth = SceneCanvas::place(pan.offsets[2]);
        int x = truth.x + error.x, y = truth.y + error.y;
        ASSERT_TRUE(c.blend->blend(pan.frames[2], x, y)) << error;
        EXPECT_EQ(cv::Point(x, y), truth) << "queued " << error << " off";
        EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()(cv::Rect(truth, pan.frameSize))),
                  pan.frameSize.area());
    }
}

// High-contrast blocks of 8 x 8 pixels, as RGB.
cv::Mat blocks(uint64_t seed) {
    cv::Mat coarse(30, 40, CV_8UC1);
    cv::RNG(seed).fill(coarse, cv::RNG::UNIFORM, 0, 2);
    coarse *= 255;
    cv::Mat fine, rgb;
    cv::resize(coarse, fine, cv::Size(320, 240), 0, 0, cv::INTER_NEAREST);
    cv::cvtColor(fine, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

TEST(BlendFrame, AFrameThatDoesNotTrackIsDropped) {
    SceneCanvas c;
    const cv::Mat painted = blocks(1);
    int x = 100, y = 100;
    ASSERT_TRUE(c.blend->blend(painted, x, y));
    const cv::Mat before = c.image();
    const cv::Mat inverted = cv::Scalar::all(255) - painted;
    for (const cv::Mat& frame : {inverted, blocks(2)}) {
        int fx = 100, fy = 100;
        EXPECT_FALSE(c.blend->blend(frame, fx, fy));
    }
    EXPECT_EQ(cv::norm(c.image(), before, cv::NORM_INF), 0);
    EXPECT_EQ(cv::countNonZero(c.blend->coverageMask()), 320 * 240);
}

// Writes canvas and truth side by side when FYLMORA_TEST_OUTPUT names a folder.
void keepForViewing(const std::string& name, const cv::Mat& canvas, const cv::Mat& truth) {
    const char* folder = std::getenv("FYLMORA_TEST_OUTPUT");
    if (!folder) return;
    cv::Mat pair;
    cv::hconcat(canvas, truth, pair);
    testkit::writeRgb(std::string(folder) + "/" + name + ".png", pair);
}

TEST(BlendPan, CanvasOfAPanAtItsTrueOffsetsMatchesTheScene) {
    const cv::Mat scene = testkit::loadScene();
    struct Case {
        const char* name;
        bool staysInPlace;  // every frame is written where it was queued
        double leastDb;
    };
    // Sigma 2 and a 6 % vignette leave single frames at about 36 dB. Sub-pixel
    // frames are queued up to half a pixel off, and the refinement, whose
    // optical flow takes the vignette's opposite brightness slopes in the
    // overlap for motion, moves some of them by up to 6 px.
    const Case cases[] = {{"pan_int", true, 35.0}, {"pan_sub", false, 33.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneCanvas c;
        const testkit::Pan pan = testkit::loadPan(k.name);
        for (size_t i = 0; i < pan.frames.size(); ++i) {
            cv::Point at = SceneCanvas::place(pan.offsets[i]);
            ASSERT_TRUE(c.blend->pushFrameToBlend(pan.frames[i], at.x, at.y));
        }
        ASSERT_TRUE(c.events.waitFor(StitchEventBlended, pan.frames.size()));
        EXPECT_FALSE(c.blend->lastBlendFailed());
        const cv::Mat canvas = c.image();
        cv::Mat truth(canvas.size(), CV_8UC3, cv::Scalar::all(255));
        scene.copyTo(truth(cv::Rect(kPlace, scene.size())));
        const cv::Mat covered = c.blend->coverageMask();
        if (k.staysInPlace) {
            cv::Mat queued(covered.size(), CV_8UC1, cv::Scalar(0));
            for (cv::Point2d offset : pan.offsets) {
                queued(cv::Rect(SceneCanvas::place(offset), pan.frameSize)).setTo(255);
            }
            EXPECT_EQ(cv::norm(covered, queued, cv::NORM_INF), 0);
        }
        const double db = testkit::psnr(canvas, truth, covered);
        EXPECT_GE(db, k.leastDb);
        keepForViewing(k.name, canvas, truth);
    }
}

// Queued with the part of their offsets below a pixel, the frames of the
// sub-pixel pan are resampled onto their true places: none is moved by the
// refinement (whose corners stay off the painted area's edge, in a frame of
// the painted square's brightness), and the canvas is as good as the
// whole-pixel pan's.
TEST(BlendPan, SubPixelPlacementsAreKeptAndBlendAsWellAsWholePixels) {
    const cv::Mat scene = testkit::loadScene();
    const testkit::Pan pan = testkit::loadPan("pan_sub");
    SceneCanvas c;
    cv::Mat queued(c.image().size(), CV_8UC1, cv::Scalar(0));
    for (size_t i = 0; i < pan.frames.size(); ++i) {
        cv::Point at = SceneCanvas::place(pan.offsets[i]);
        const cv::Point2d fraction = pan.offsets[i] + cv::Point2d(kPlace) - cv::Point2d(at);
        ASSERT_TRUE(c.blend->pushFrameToBlend(pan.frames[i], at.x, at.y, fraction));
        queued(cv::Rect(at, pan.frameSize)).setTo(255);
    }
    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, pan.frames.size()));
    EXPECT_FALSE(c.blend->lastBlendFailed());
    const cv::Mat covered = c.blend->coverageMask();
    EXPECT_EQ(cv::norm(covered, queued, cv::NORM_INF), 0);
    const cv::Mat canvas = c.image();
    cv::Mat truth(canvas.size(), CV_8UC3, cv::Scalar::all(255));
    scene.copyTo(truth(cv::Rect(kPlace, scene.size())));
    EXPECT_GE(testkit::psnr(canvas, truth, covered), 35.0);
    keepForViewing("pan_sub_placed", canvas, truth);
}

}  // namespace
}  // namespace fylmora
