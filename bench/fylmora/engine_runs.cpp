/*
 * Runs a frame sequence through the live engine and through cv::Stitcher, and brings both
 * panoramas into one form: image, truth and coverage mask of equal size, which Score then
 * measures. The engine's panorama is placed by its known position in the scene, so RunEngine fills
 * in the truth itself. The stitcher's image has no such position: it must pass through
 * AlignToTruth, with the truth from TruthOf, before it can be scored.
 */
#include "engine_runs.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "fylmora/livestitch/engine_rig.h"
#include "fylmora/support/metrics.h"
#include "fylmora/support/testdata.h"

namespace vandrel::bench {

namespace testkit = fylmora::testkit;

namespace {

// The images are in RGB order, not OpenCV's usual BGR; the BGR code would swap the weights of red
// and blue.
cv::Mat Grey(const cv::Mat& rgb) {
    cv::Mat g;
    cv::cvtColor(rgb, g, cv::COLOR_RGB2GRAY);
    return g;
}

// Copies `from` into a canvas of `size` at `at`, clipped; returns where it went.
cv::Rect Place(const cv::Mat& from, cv::Mat& to, cv::Point at) {
    const cv::Rect onTo = cv::Rect(at, from.size()) & cv::Rect(cv::Point(0, 0), to.size());
    // `onTo` is in the target's coordinates, and subtracting `at` leads back to the source. A 100
    // x 80 image placed at (-20, -10) fills (0, 0) to (80, 70) from its own pixel (20, 10) on.
    if (!onTo.empty()) from(onTo - at).copyTo(to(onTo));
    return onTo;
}

}  // namespace

EngineRun RunEngine(const testkit::FrameSequence& s, cv::Size canvas) {
    fylmora::StitchRig rig(fylmora::EngineSetup{s.frameSize(), canvas, 57, true});
    EngineRun run;
    run.complete = fylmora::pushAllInLockstep(rig, s, 0, s.size());
    // Stopped before anything is read, so that the worker no longer changes the observations or
    // the canvas.
    rig.engine->stopProcess();
    run.seen = rig.recorder.observations();
    for (fylmora::eFylmoraStitchEvent e : rig.recorder.eventCodes()) {
        if (e >= 0 && e < 32) ++run.events[e];
    }

    int x = 0, y = 0, w = 0, h = 0;
    rig.engine->getCropParams(x, y, w, h);
    // With no crop area the panorama stays empty, and Score answers with its default values.
    if (w <= 0 || h <= 0) return run;
    cv::Mat image(h, w, CV_8UC3);
    std::vector<uchar> rows(static_cast<size_t>(fylmora::defaultStride(w, 24)) * h);
    if (!rig.engine->canvas().getData(rows.data(), w, h, x, y, w, h)) return run;
    // The inner Mat only borrows `rows`, with the same stride the buffer was sized by; the copy
    // gives the image memory that outlives it.
    cv::Mat(h, w, CV_8UC3, rows.data(), fylmora::defaultStride(w, 24)).copyTo(image);
    // The worker has stopped: the canvas's conversion may be used here.
    int vx = x, vy = y;
    rig.engine->canvas().offsetFromView(vx, vy);
    // The crop corner in the scene: where the first frame lies plus the corner's offset from the
    // view. x and y stay untouched for the mask below.
    const cv::Point sceneAt = cv::Point(s.path()[0]) + cv::Point(vx, vy);

    Panorama& p = run.panorama;
    p.image = image;
    // Cloned so that the mask does not depend on the rig, which is destroyed on return.
    p.covered = rig.engine->canvas().coverageMask()(cv::Rect(x, y, w, h)).clone();
    p.truth = cv::Mat(h, w, CV_8UC3, cv::Scalar::all(0));
    // The scene's origin lies at -sceneAt in the panorama: with sceneAt (300, 200), scene pixel
    // (300, 200) lands at (0, 0).
    const cv::Rect inScene =
        Place(s.scene()(cv::Rect(cv::Point(0, 0), s.scene().size())), p.truth, -sceneAt);
    cv::Mat known(h, w, CV_8UC1, cv::Scalar(0));
    known(inScene).setTo(255);
    // Where the panorama reaches beyond the scene the truth is only black filling, so those pixels
    // must not count as covered.
    cv::bitwise_and(p.covered, known, p.covered);
    return run;
}

StitcherRun RunStitcher(const testkit::FrameSequence& s, size_t every) {
    std::vector<cv::Mat> frames;
    // Frames are made before the clock starts, so only stitching is timed. `every` must be above 0
    // or the loop never ends; 200 frames with 5 give 40.
    for (size_t i = 0; i < s.size(); i += every) frames.push_back(s.frame(i));
    StitcherRun run;
    run.frames = frames.size();
    cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
    const auto start = std::chrono::steady_clock::now();
    run.status = static_cast<int>(stitcher->stitch(frames, run.panorama));
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

bool StitcherRun::ok() const {
    return status == cv::Stitcher::OK && !panorama.empty();
}

std::string StitcherRun::statusText() const {
    const char* meaning = "unknown";
    switch (status) {
        case cv::Stitcher::OK:
            meaning = panorama.empty() ? "OK, but no panorama" : "OK";
            break;
        case cv::Stitcher::ERR_NEED_MORE_IMGS:
            meaning = "needs more images";
            break;
        case cv::Stitcher::ERR_HOMOGRAPHY_EST_FAIL:
            meaning = "homography estimation failed";
            break;
        case cv::Stitcher::ERR_CAMERA_PARAMS_ADJUST_FAIL:
            meaning = "camera parameter adjustment failed";
            break;
        default:
            break;
    }
    return "status " + std::to_string(status) + " (" + meaning + ")";
}

cv::Mat TruthOf(const testkit::FrameSequence& s) {
    // Clipped because a box reaching past the scene would make OpenCV throw.
    return s.scene()(s.coveredBox() & cv::Rect(cv::Point(0, 0), s.scene().size())).clone();
}

Panorama AlignToTruth(const cv::Mat& image, const cv::Mat& truth, bool* converged) {
    Panorama p;
    p.truth = truth;
    // Both start at the top-left corner of the covered area: identity first,
    // then affine ECC at half size and at full size.
    cv::Mat warp = cv::Mat::eye(2, 3, CV_32F);
    const cv::Mat t = Grey(truth), g = Grey(image);
    // Pure black counts as not covered, since the stitcher's image comes without a mask here.
    const cv::Mat imageMask = g > 0;
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 100, 1e-5);
    *converged = true;
    try {
        cv::Mat ts, gs;
        cv::resize(t, ts, t.size() / 2, 0, 0, cv::INTER_AREA);
        cv::resize(g, gs, g.size() / 2, 0, 0, cv::INTER_AREA);
        cv::findTransformECC(ts, gs, warp, cv::MOTION_AFFINE, criteria, cv::noArray(), 5);
        // Only the shift depends on the image size, so the other four numbers stay: 3.5 pixels at
        // half size are 7 at full size.
        warp.at<float>(0, 2) *= 2;
        warp.at<float>(1, 2) *= 2;
        cv::findTransformECC(t, g, warp, cv::MOTION_AFFINE, criteria, cv::noArray(), 5);
    } catch (const cv::Exception&) {
        *converged = false;
    }
    // ECC's matrix leads from truth pixels to image pixels, which is the direction
    // WARP_INVERSE_MAP expects.
    cv::warpAffine(image, p.image, warp, truth.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // Nearest neighbour keeps the mask at 0 or 255, with no values in between.
    cv::warpAffine(imageMask, p.covered, warp, truth.size(),
                   cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar::all(0));
    // Leave out the seam of the mask, where interpolation mixes in the border.
    cv::erode(p.covered, p.covered, cv::Mat(), cv::Point(-1, -1), 2);
    return p;
}

PanoramaScore Score(const Panorama& p) {
    PanoramaScore s;
    if (p.image.empty() || p.truth.empty()) return s;
    s.psnr = testkit::psnr(p.image, p.truth, p.covered);
    // The box may also enclose uncovered pixels, and SSIM counts those too, unlike the PSNR above.
    const cv::Rect box = cv::boundingRect(p.covered);
    if (!box.empty()) s.ssim = testkit::ssim(p.image(box), p.truth(box));
    s.coveredShare = static_cast<double>(cv::countNonZero(p.covered)) / p.truth.total();
    constexpr int kTile = 256;
    // Whole tiles only: a width of 1000 gives tiles at 0, 256 and 512, and the remaining strip is
    // not measured.
    for (int y = 0; y + kTile <= p.image.rows; y += kTile) {
        for (int x = 0; x + kTile <= p.image.cols; x += kTile) {
            const cv::Rect tile(x, y, kTile, kTile);
            // A hole's edge would be a strong feature in one image only and disturb the phase
            // correlation, so partly covered tiles are left out.
            if (cv::countNonZero(p.covered(tile)) < kTile * kTile) continue;
            const cv::Point2d d = testkit::phaseOffset(p.image(tile), p.truth(tile));
            s.worstShift = std::max(s.worstShift, cv::norm(d));
        }
    }
    return s;
}

void WriteComparison(const std::string& name, const Panorama& ours, const Panorama& theirs) {
    const char* folder = std::getenv("FYLMORA_BENCH_OUTPUT");
    if (folder == nullptr || ours.image.empty()) return;
    const std::string base = std::string(folder) + "/" + name;
    testkit::writeRgb(base + "_ours.png", ours.image);
    testkit::writeRgb(base + "_truth.png", ours.truth);
    // An empty `theirs` is allowed, as after a failed stitch, and leaves out just this picture.
    if (!theirs.image.empty()) testkit::writeRgb(base + "_stitcher.png", theirs.image);
}

}  // namespace vandrel::bench
