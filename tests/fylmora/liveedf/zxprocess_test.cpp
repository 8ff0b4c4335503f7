// The per-frame driver: its fuser by method, the brightness balance, the
// alignment cost and search, the resampling and the per-frame step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "edf_fixture.h"
#include "fylmora/support/metrics.h"

namespace fylmora {
namespace {

cv::Mat grey(const cv::Mat& rgb) {
    cv::Mat g;
    cv::cvtColor(rgb, g, cv::COLOR_RGB2GRAY);
    return g;
}

// The reference as a camera that drifted by (dx, dy) and zoomed by s sees it.
cv::Mat movedView(const cv::Mat& reference, int dx, int dy, double s) {
    return testkit::driftAndScale(reference, cv::Point2d(dx, dy), s);
}

TEST(EdfDriver, MakesTheFuserOfItsMethodAndRefusesOthers) {
    for (const int method : {0, 1}) {
        const CZxProcess driver(method);
        const auto* fuser = dynamic_cast<const CPyrFuser*>(&driver.fuser());
        ASSERT_NE(fuser, nullptr) << method;
        EXPECT_EQ(fuser->method(), method);
        EXPECT_TRUE(driver.reference().empty());
    }
    EXPECT_NE(dynamic_cast<const CStackFuser*>(&CZxProcess(2).fuser()), nullptr);
    for (const int method : {-1, 3, 255}) {
        EXPECT_THROW(CZxProcess{method}, std::invalid_argument) << method;
    }
}

// Both images end at the mean of their sampled brightness.
TEST(EdfBalance, BothImagesMeetAtTheMeanOfTheirBrightness) {
    struct Case {
        const char* what;
        cv::Size size;
        int in, ref;  // flat levels
        int level;    // where both end, within 1
    };
    const Case cases[] = {
        {"twice as bright", {640, 480}, 200, 100, 150},
        // 12614 samples of 765 times 255 overflows 32 bits.
        {"bright 640 x 480 frames", {640, 480}, 255, 251, 253},
        {"a full-HD frame", {1920, 1080}, 90, 110, 100},
        // Under 100 px the sampling step is one pixel, not none (no hang).
        {"99 x 60", {99, 60}, 40, 80, 60},
        {"50 x 40", {50, 40}, 120, 60, 90},
        {"3 x 2", {3, 2}, 10, 30, 20},
    };
    const CZxProcess driver(0);
    for (const Case& c : cases) {
        cv::Mat in = flatImage(c.size, c.in), ref = flatImage(c.size, c.ref);
        driver.balanceBrightness(in, ref);
        EXPECT_NEAR(meanLevel(in), c.level, 1.0) << c.what;
        EXPECT_NEAR(meanLevel(ref), c.level, 1.0) << c.what;
    }
    // A single pixel has no sample: both keep their values.
    cv::Mat in = flatImage({1, 1}, 10), ref = flatImage({1, 1}, 200);
    driver.balanceBrightness(in, ref);
    EXPECT_TRUE(sameImage(in, flatImage({1, 1}, 10)));
    EXPECT_TRUE(sameImage(ref, flatImage({1, 1}, 200)));
}

TEST(EdfBalance, TableEntriesAboveTheTopClampAndWrongInputIsRefused) {
    const CZxProcess driver(0);
    // Pixels the grid does not sample (every 6th column, 4th row) are
    // scaled like the rest: 200 x 1.5 clamps to 255.
    cv::Mat in = flatImage({640, 480}, 200), ref = flatImage({640, 480}, 100);
    ref(cv::Rect(1, 1, 2, 2)).setTo(cv::Scalar::all(200));
    driver.balanceBrightness(in, ref);
    EXPECT_EQ(ref.at<cv::Vec3b>(1, 1), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(ref.at<cv::Vec3b>(0, 0), cv::Vec3b(149, 149, 149));

    cv::Mat small = flatImage({64, 48}, 9), grey8(48, 64, CV_8UC1, cv::Scalar(9)), empty;
    EXPECT_THROW(driver.balanceBrightness(in, small), std::invalid_argument);
    EXPECT_THROW(driver.balanceBrightness(grey8, grey8), std::invalid_argument);
    EXPECT_NO_THROW(driver.balanceBrightness(empty, small));
}

// The cost is the mean over the samples inside the reference: a candidate
// that pushes samples out does not become cheaper, and one that leaves
// fewer than half inside is out of the search.
TEST(EdfAlignmentCost, TheTrueShiftIsTheCheapestAndLittleOverlapIsRefused) {
    const cv::Mat ref = grey(specimen({320, 240}));
    cv::Mat noisy = grey(movedView(specimen({320, 240}), 3, -2, 1.0));
    cv::Mat noise(noisy.size(), CV_16S);
    cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 6);
    noisy.convertTo(noisy, CV_16S);
    noisy += noise;
    noisy.convertTo(noisy, CV_8U);
    EXPECT_EQ(CZxProcess::calcL1Norm(ref, ref, 0, 0, 1.0f), 0);
    const double truth = CZxProcess::calcL1Norm(ref, noisy, 3, -2, 1.0f);
    for (int dy = -30; dy <= 30; ++dy) {
        for (int dx = -30; dx <= 30; ++dx) {
            if (dx == 3 && dy == -2) continue;
            EXPECT_GT(CZxProcess::calcL1Norm(ref, noisy, dx, dy, 1.0f), truth) << dx << ", " << dy;
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CZxProcess::calcL1Norm(ref, noisy, 170, 0, 1.0f), inf);
    EXPECT_EQ(CZxProcess::calcL1Norm(ref, noisy, 0, -130, 1.0f), inf);
    EXPECT_LT(CZxProcess::calcL1Norm(ref, noisy, 150, 0, 1.0f), inf);
    // Frames too small to sample compare nothing.
    EXPECT_EQ(
        CZxProcess::calcL1Norm(ref(cv::Rect(0, 0, 2, 2)), noisy(cv::Rect(0, 0, 2, 2)), 0, 0, 1.0f),
        0);
}

// How far apart two mappings put the frame's corners, in pixels.
double cornerError(cv::Size size, int dx, int dy, double s, double tdx, double tdy, double ts) {
    const cv::Point2d c(size.width / 2, size.height / 2);
    double worst = 0;
    for (const cv::Point2d p :
         {cv::Point2d(0, 0), cv::Point2d(size.width, 0), cv::Point2d(0, size.height),
          cv::Point2d(size.width, size.height)}) {
        const cv::Point2d a = (p - cv::Point2d(dx, dy) - c) * s + c;
        const cv::Point2d b = (p - cv::Point2d(tdx, tdy) - c) * ts + c;
        worst = std::max(worst, cv::norm(a - b));
    }
    return worst;
}

// The search climbs from (0, 0, 1) one level pixel and one scale step at a
// time and stops where no neighbour is cheaper: exact where nothing is in the
// way, otherwise within one and a half pixels plus one scale step (0.01, or
// a pixel's worth under 100 px) at the corners.
TEST(EdfAlignmentSearch, RecoversShiftAndScaleFromIdentity) {
    struct Case {
        cv::Size size;
        int dx, dy;
        double s;
        bool exact;
    };
    const Case cases[] = {
        {{320, 240}, 0, 0, 1.0, true},
        {{320, 240}, 3, -2, 1.0, true},
        {{640, 480}, -7, 6, 1.0, true},
        {{640, 480}, 8, 5, 1.0, false},
        {{640, 480}, 2, 1, 1.01, false},
        {{640, 480}, -4, 3, 0.99, false},
        {{320, 240}, -2, 2, 1.02, false},
        {{1280, 960}, 6, -8, 1.006, false},
        {{1280, 960}, 5, -3, 1.01, false},
        // Under 65 px the pyramid is the frame alone.
        {{60, 50}, -2, 1, 1.0, true},
        {{64, 64}, 0, 0, 1.0, true},
    };
    const CZxProcess driver(0);
    for (const Case& c : cases) {
        const cv::Mat ref = specimen(c.size, 3);
        const cv::Mat in = movedView(ref, c.dx, c.dy, c.s);
        int dx = 0, dy = 0;
        float s = 1.0f;
        driver.calTransParams(in, ref, dx, dy, s);
        if (c.exact) {
            EXPECT_EQ(dx, c.dx) << c.size;
            EXPECT_EQ(dy, c.dy) << c.size;
            EXPECT_EQ(s, 1.0f) << c.size;
        }
        const double step = std::max(1.0 / c.size.width, 0.01);
        const double limit = 1.5 + step * 0.5 * std::hypot(c.size.width, c.size.height);
        EXPECT_LE(cornerError(c.size, dx, dy, s, c.dx, c.dy, c.s), limit)
            << c.size << " (" << c.dx << ", " << c.dy << ", " << c.s << "): (" << dx << ", " << dy
            << ", " << s << ")";
    }
}

TEST(EdfResampling, ShiftsContentAndKeepsPixelsWithoutSource) {
    const cv::Mat original = randomImage({40, 30}, 9);
    cv::Mat same = original.clone();
    CZxProcess::transImg(same, 0, 0, 1.0f);
    EXPECT_TRUE(sameImage(same, original));
    struct Case {
        int dx, dy;
    };
    for (const Case c : {Case{3, 2}, Case{-5, 0}, Case{0, -4}}) {
        cv::Mat img = original.clone();
        CZxProcess::transImg(img, c.dx, c.dy, 1.0f);
        // Content moves by (dx, dy) ...
        const cv::Rect target =
            cv::Rect(c.dx, c.dy, original.cols, original.rows) & cv::Rect(0, 0, 40, 30);
        const cv::Rect source = target - cv::Point(c.dx, c.dy);
        EXPECT_TRUE(sameImage(img(target), original(source))) << c.dx << ", " << c.dy;
        // ... and what has no source keeps its own pixels.
        cv::Mat untouched = cv::Mat::ones(img.size(), CV_8UC1);
        untouched(target).setTo(0);
        cv::Mat diff;
        cv::absdiff(img, original, diff);
        EXPECT_EQ(cv::countNonZero(grey(diff) & untouched), 0) << c.dx << ", " << c.dy;
    }
    EXPECT_THROW(CZxProcess::transImg(same = cv::Mat(4, 4, CV_8UC1), 1, 1, 1.0f), cv::Exception);
}

TEST(EdfAlignmentSearch, AlignmentMapsAFrameBackOntoTheReference) {
    const CZxProcess driver(0);
    const cv::Mat ref = specimen({320, 240}, 4);
    const cv::Rect inner(12, 12, 296, 216);
    cv::Mat shifted = movedView(ref, 4, -3, 1.0);
    driver.alignment(shifted, ref);
    EXPECT_TRUE(sameImage(shifted(inner), ref(inner)));
    cv::Mat empty;
    driver.alignment(empty, ref);
    EXPECT_TRUE(empty.empty());
}

// Every frame after the first is aligned to the last fused image (the first
// frame itself for the second), below a pixel and to a thousandth in scale.
TEST(EdfDriver, EveryFrameAfterTheFirstIsAlignedToTheLastFusedImage) {
    const cv::Mat sharp = specimen({320, 240}, 6);
    CZxProcess driver(0);
    driver.init(sharp);
    cv::Mat second = sharp.clone(), out;
    driver.process(second, out);
    const EdfAlignment& a = driver.lastAlignment();
    EXPECT_TRUE(a.aligned && a.refined && a.fused);
    EXPECT_NEAR(a.dx, 0, 1e-3);
    EXPECT_NEAR(a.dy, 0, 1e-3);
    EXPECT_NEAR(a.s, 1, 1e-5);
    EXPECT_GT(a.confidence, 0.99);
    EXPECT_TRUE(sameImage(out, sharp));
    EXPECT_TRUE(sameImage(driver.reference(), out));
    EXPECT_NE(driver.reference().data, out.data) << "the reference is a copy";

    struct Case {
        cv::Point2d drift;
        double scale;
    };
    for (const Case c : {Case{{-5, 4}, 1.0}, Case{{2.3, -1.6}, 1.004}, Case{{-0.4, 0.7}, 0.997}}) {
        cv::Mat moved = testkit::driftAndScale(sharp, c.drift, c.scale);
        driver.process(moved, out);
        EXPECT_NEAR(a.dx, c.drift.x, 0.05) << c.drift;
        EXPECT_NEAR(a.dy, c.drift.y, 0.05) << c.drift;
        EXPECT_NEAR(a.s, c.scale, 2e-4) << c.drift;
        EXPECT_TRUE(a.fused) << c.drift;
    }

    cv::Mat other = specimen({321, 240}, 6);
    EXPECT_THROW(driver.process(other, out), std::invalid_argument);
}

// A frame that does not match the fused image is left out and the result
// stays; one too flat to judge is fused on the whole-pixel estimate.
TEST(EdfDriver, TheAlignmentsConfidenceGatesTheFrame) {
    const cv::Mat sharp = specimen({320, 240}, 6);
    CZxProcess driver(0);
    driver.init(sharp);
    cv::Mat out;
    cv::Mat second = blurred(sharp, 1.0);
    driver.process(second, out);
    const cv::Mat fused = out.clone();

    cv::Mat elsewhere = specimen({320, 240}, 7);
    driver.process(elsewhere, out);
    EXPECT_FALSE(driver.lastAlignment().fused);
    EXPECT_TRUE(driver.lastAlignment().refined);
    EXPECT_LT(driver.lastAlignment().confidence, CZxProcess::kLeastConfidence);
    EXPECT_TRUE(sameImage(out, fused));
    EXPECT_TRUE(sameImage(driver.reference(), fused));

    cv::Mat next = testkit::driftAndScale(sharp, {1.5, -0.5}, 1.002);
    driver.process(next, out);
    EXPECT_TRUE(driver.lastAlignment().fused) << "the series goes on";
    EXPECT_NEAR(driver.lastAlignment().dx, 1.5, 0.1);

    // Slices of one series each sharp in a third only: fine lines and rings
    // on a gradient, the lines gone outside the sharp third. The detail the
    // slices share is little, the picture the same; the grid's lines lead
    // the whole-pixel search astray (sharp lines over sharp lines, a few
    // periods off), the mapping of the frames before does not.
    const cv::Size size(640, 480);
    cv::Mat lined(size, CV_8UC3);
    for (int y = 0; y < lined.rows; ++y) {
        for (int x = 0; x < lined.cols; ++x)
            lined.at<cv::Vec3b>(y, x) = cv::Vec3b::all(static_cast<uchar>(60 + (x + y) / 8));
    }
    for (int x = 0; x < lined.cols; x += 12) lined.col(x).setTo(cv::Scalar::all(250));
    for (int y = 0; y < lined.rows; y += 12) lined.row(y).setTo(cv::Scalar::all(250));
    for (int r = 10; r < size.width; r += 14)
        cv::circle(lined, {size.width / 2, size.height / 2}, r, cv::Scalar::all(20), 2);
    const cv::Mat soft = blurred(lined, 4.0);
    std::vector<cv::Mat> slices;
    for (int band = 0; band < 3; ++band) {
        slices.push_back(soft.clone());
        const cv::Range rows(size.height * band / 3, size.height * (band + 1) / 3);
        lined.rowRange(rows).copyTo(slices.back().rowRange(rows));
    }
    CZxProcess series(0);
    series.init(slices[0]);
    for (size_t i = 0; i < slices.size(); ++i) {
        cv::Mat slice = slices[i].clone();
        series.process(slice, out);
        const EdfAlignment& a = series.lastAlignment();
        EXPECT_TRUE(a.fused) << "slice " << i;
        EXPECT_LE(cv::norm(cv::Point2d(a.dx, a.dy)), 0.1) << "slice " << i;
        EXPECT_NEAR(a.s, 1.0, 5e-4) << "slice " << i;
        if (i > 0) EXPECT_GE(a.confidence, CZxProcess::kLeastConfidence) << "slice " << i;
    }
    const cv::Rect inner(8, 8, size.width - 16, size.height - 16);
    for (const cv::Mat& slice : slices) {
        EXPECT_GT(testkit::psnr(out(inner), lined(inner)),
                  testkit::psnr(slice(inner), lined(inner)) + 3);
    }

    CZxProcess flat(0);
    flat.init(flatImage({320, 240}, 90));
    cv::Mat grey = flatImage({320, 240}, 100);
    flat.process(grey, out);
    EXPECT_FALSE(flat.lastAlignment().refined);
    EXPECT_TRUE(flat.lastAlignment().fused);
}

}  // namespace
}  // namespace fylmora
