#include "fylmora/common/shift_scale_align.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

#include "fylmora/support/sequences.h"
#include "fylmora/support/synth.h"

namespace fylmora {
namespace {

#if defined(__SANITIZE_THREAD__)
// OpenCV's worker pool is not built with ThreadSanitizer; under it OpenCV
// works on the calling thread.
const bool kOpenCvOnTheCallingThread = (cv::setNumThreads(1), true);
#endif

const cv::Mat& specimen() {
    static const cv::Mat scene =
        testkit::workingGrey(testkit::makeSpecimen({480, 360}, {21, {}, 0}));
    return scene;
}

// Bilinear sampling by the formula, pixel by pixel.
float bilinearAt(const cv::Mat& image, double x, double y) {
    x = std::clamp(x, 0.0, image.cols - 1.0);
    y = std::clamp(y, 0.0, image.rows - 1.0);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, image.cols - 1), y1 = std::min(y0 + 1, image.rows - 1);
    const double u = x - x0, v = y - y0;
    return static_cast<float>(
        (1 - v) * ((1 - u) * image.at<float>(y0, x0) + u * image.at<float>(y0, x1)) +
        v * ((1 - u) * image.at<float>(y1, x0) + u * image.at<float>(y1, x1)));
}

TEST(MappedSampling, EqualsBilinearInterpolationWithExactWeightsAndRepeatsTheBorder) {
    const cv::Mat& image = specimen();
    struct Case {
        cv::Rect area;
        cv::Point2d centre;
        ShiftScale mapping;
    };
    const Case cases[] = {
        {{40, 30, 100, 80}, {0, 0}, {{0.37, -0.81}, 1.0}},
        // 1/64 pixel: below what a 1/32-pixel warp can express.
        {{10, 10, 50, 40}, {0, 0}, {{1.0 / 64, 0}, 1.0}},
        {{100, 50, 200, 150}, {240, 180}, {{2.25, -3.5}, 1.013}},
        {{0, 0, 60, 60}, {30, 30}, {{-40.5, -35.25}, 0.98}},  // reads the border
    };
    for (const Case& c : cases) {
        cv::Mat out;
        sampleMapped(image, c.area, c.centre, c.mapping, out);
        ASSERT_EQ(out.size(), c.area.size());
        double worst = 0;
        for (int y = 0; y < out.rows; ++y) {
            for (int x = 0; x < out.cols; ++x) {
                const cv::Point2d q(c.area.x + x, c.area.y + y);
                const cv::Point2d p = c.centre + (q - c.centre) * c.mapping.scale + c.mapping.shift;
                worst = std::max(
                    worst, double(std::abs(out.at<float>(y, x) - bilinearAt(image, p.x, p.y))));
            }
        }
        EXPECT_LT(worst, 1e-3) << c.area;
    }
}

// The template is a view of the specimen; the image the same view moved
// (and zoomed) by a known mapping, sampled from the specimen itself.
TEST(ShiftScaleAlignment, ConvergesOnTheTrueMappingFromANearbyStart) {
    const cv::Mat& scene = specimen();
    const cv::Rect view(80, 60, 300, 220);
    const cv::Mat templ = scene(view).clone();
    const cv::Point2d centre(150, 110);
    struct Case {
        const char* what;
        bool withScale;
        ShiftScale truth;
        ShiftScale start;
    };
    const Case cases[] = {
        {"shift, start a pixel and a half off", false, {{12.37, -7.81}, 1}, {{11, -9}, 1}},
        {"shift below a pixel", false, {{0.25, 0.5}, 1}, {{0, 0}, 1}},
        {"shift and zoom out", true, {{3.4, 2.2}, 1.012}, {{3, 2}, 1.0}},
        {"shift and zoom in", true, {{-5.6, 1.1}, 0.991}, {{-5, 1}, 1.0}},
    };
    for (const Case& c : cases) {
        cv::Mat image(scene.size(), CV_32F);
        // image(centre + s (q - centre) + d) = templ(q) for q in the view:
        // image(p) = scene(view.tl + centre + (p - centre - d) / s).
        for (int y = 0; y < image.rows; ++y) {
            for (int x = 0; x < image.cols; ++x) {
                const cv::Point2d p(x, y);
                const cv::Point2d q = centre + (p - centre - c.truth.shift) * (1.0 / c.truth.scale);
                image.at<float>(y, x) = bilinearAt(scene, view.x + q.x, view.y + q.y);
            }
        }
        const ShiftScaleAligner aligner(templ, cv::Rect(20, 20, 260, 180), centre, c.withScale);
        const AlignOutcome o = aligner.refine(image, c.start);
        EXPECT_TRUE(o.compared && o.converged) << c.what;
        EXPECT_NEAR(o.mapping.shift.x, c.truth.shift.x, 0.03) << c.what;
        EXPECT_NEAR(o.mapping.shift.y, c.truth.shift.y, 0.03) << c.what;
        EXPECT_NEAR(o.mapping.scale, c.truth.scale, 2e-4) << c.what;
        EXPECT_GT(o.correlation, 0.99) << c.what;
    }
}

TEST(ShiftScaleAlignment, FlatTinyOrUnrelatedImagesAreNotTakenForAnAnswer) {
    const cv::Mat& scene = specimen();
    const cv::Mat templ = scene(cv::Rect(0, 0, 200, 200)).clone();
    const ShiftScaleAligner aligner(templ, cv::Rect(10, 10, 180, 180), {0, 0}, false);

    const AlignOutcome flat = aligner.refine(cv::Mat(200, 200, CV_32F, cv::Scalar(90)), {});
    EXPECT_FALSE(flat.compared);

    const ShiftScaleAligner tiny(templ, cv::Rect(10, 10, 6, 6), {0, 0}, false);
    EXPECT_FALSE(tiny.usable());
    EXPECT_FALSE(tiny.refine(templ, {}).compared);

    // An image too flat for the least contrast asked of it.
    cv::Mat faint = templ * 0.01 + 100;
    const ShiftScaleAligner demanding(templ, cv::Rect(10, 10, 180, 180), {0, 0}, false, 2.0);
    EXPECT_FALSE(demanding.refine(faint, {}).compared);
    EXPECT_TRUE(aligner.refine(faint, {}).compared);

    // Another place: compared, but it wanders off or correlates poorly.
    const cv::Mat elsewhere = scene(cv::Rect(250, 150, 200, 200)).clone();
    const AlignOutcome other = aligner.refine(elsewhere, {}, 20, 0.002, 4.0);
    EXPECT_TRUE(other.compared);
    EXPECT_TRUE(!other.converged || other.correlation < 0.5) << other.correlation;
}

}  // namespace
}  // namespace fylmora
