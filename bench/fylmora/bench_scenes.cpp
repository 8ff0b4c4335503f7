/*
 * Builds the images that the benchmarks run on and blends them in two ways. The seam pair and the
 * pan are both cut from one enlarged scene, and each of the three is made on first use and kept
 * for the process, so later calls cost nothing. The two pan composers take the same pan, place and
 * canvas size and fill the same Composite, so their results can be compared pixel by pixel with
 * each other and with the scene laid on an equal canvas.
 */
#include "bench_scenes.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/blenders.hpp>

#include <cmath>

#include "fylmora/livestitch/zxblend.h"
#include "fylmora/support/testdata.h"

namespace vandrel::bench {

namespace testkit = fylmora::testkit;

namespace {

// Halves go away from zero, so 10.5 becomes 11 and -10.5 becomes -11.
cv::Point Rounded(cv::Point2d p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

}  // namespace

const cv::Mat& LargeScene() {
    static const cv::Mat scene = testkit::upscale(testkit::loadScene(), 2.0);
    return scene;
}

const SeamPair& Pair1280() {
    static const SeamPair pair = [] {
        const cv::Size size(1280, 960);
        const cv::Point2d at(320, 240);
        SeamPair p;
        p.left = testkit::cameraFrame(LargeScene(), at, size, {2.0, 0.06, 1});
        cv::Mat brighter = testkit::cutView(LargeScene(), at, size) * 1.08;
        p.right = testkit::expose(brighter, {2.0, 0.06, 2});
        p.seamColumn = size.width / 2;
        p.mask = cv::Mat(size, CV_8UC1, cv::Scalar(0));
        // Columns 0 to 639 become 255 and 640 to 1279 stay 0.
        p.mask.colRange(0, p.seamColumn).setTo(255);
        return p;
    }();
    return pair;
}

const testkit::Pan& Pan1280() {
    static const testkit::Pan pan = testkit::makePan(
        LargeScene(), {1280, 960}, testkit::serpentine({0, 0}, {600, 450}, 2, 2), {2.0, 0.06, 7});
    return pan;
}

cv::Mat OpenCvBlendPair(const cv::Mat& left, const cv::Mat& right, const cv::Mat& mask, int bands) {
    cv::detail::MultiBandBlender blender(false, bands);
    blender.prepare(cv::Rect(0, 0, left.cols, left.rows));
    blender.feed(left, mask, {0, 0});
    // With a mask of 0 and 255 only, this gives every pixel to exactly one of the two images.
    const cv::Mat inverse = cv::Scalar::all(255) - mask;
    blender.feed(right, inverse, {0, 0});
    cv::Mat blended, blendedMask, out;
    blender.blend(blended, blendedMask);
    // The blender returns signed 16-bit pixels that can overshoot; the conversion clamps them to
    // 0..255.
    blended.convertTo(out, CV_8U);
    return out;
}

Composite ComposeOnCanvas(const testkit::Pan& pan, cv::Point place, cv::Size canvasSize) {
    fylmora::CZxBlend canvas(fylmora::FormatRgb24, pan.frameSize.width, pan.frameSize.height,
                             canvasSize.width, canvasSize.height,
                             {canvasSize.width / 2, canvasSize.height / 2}, 0, nullptr, nullptr);
    Composite c;
    for (size_t i = 0; i < pan.frames.size(); ++i) {
        const cv::Point at = Rounded(pan.offsets[i]) + place;
        // Copies, because blend may change x and y; the requested place stays in `at` for
        // comparison.
        int x = at.x, y = at.y;
        canvas.blend(pan.frames[i], x, y);
        c.queued.push_back(at);
        c.written.emplace_back(x, y);
    }
    const int stride = fylmora::defaultStride(canvasSize.width, 24);
    std::vector<uchar> pixels(static_cast<size_t>(stride) * canvasSize.height);
    canvas.getData(pixels.data(), canvasSize.width, canvasSize.height, 0, 0, 0, 0);
    // The Mat only wraps `pixels`, which is freed on return, so the image has to be cloned.
    c.image = cv::Mat(canvasSize, CV_8UC3, pixels.data(), stride).clone();
    c.covered = canvas.coverageMask();
    return c;
}

Composite ComposeWithOpenCv(const testkit::Pan& pan, cv::Point place, cv::Size canvasSize,
                            int bands) {
    Composite c;
    std::vector<cv::Rect> rects;
    for (cv::Point2d offset : pan.offsets) {
        c.queued.push_back(Rounded(offset) + place);
        rects.emplace_back(c.queued.back(), pan.frameSize);
    }
    c.written = c.queued;
    cv::detail::MultiBandBlender blender(false, bands);
    blender.prepare(cv::Rect(cv::Point(0, 0), canvasSize));
    for (size_t i = 0; i < rects.size(); ++i) {
        cv::Mat mask(pan.frameSize, CV_8UC1, cv::Scalar(255));
        // Each frame gives up what any later frame covers. With frames at x 40 and 640, both 1280
        // wide, the first loses its columns 600 to 1279.
        for (size_t later = i + 1; later < rects.size(); ++later) {
            const cv::Rect overlap = rects[i] & rects[later];
            if (!overlap.empty()) mask(overlap - rects[i].tl()).setTo(0);
        }
        blender.feed(pan.frames[i], mask, rects[i].tl());
    }
    cv::Mat blended, blendedMask;
    blender.blend(blended, blendedMask);
    blended.convertTo(c.image, CV_8U);
    c.covered = blendedMask;
    return c;
}

cv::Mat SceneOnCanvas(const cv::Mat& scene, cv::Point place, cv::Size canvasSize) {
    cv::Mat truth(canvasSize, CV_8UC3, cv::Scalar::all(0));
    // Clips the scene to the canvas; subtracting `place` turns the same area back into scene
    // coordinates.
    const cv::Rect onCanvas = cv::Rect(place, scene.size()) & cv::Rect(cv::Point(0, 0), canvasSize);
    scene(onCanvas - place).copyTo(truth(onCanvas));
    return truth;
}

}  // namespace vandrel::bench
