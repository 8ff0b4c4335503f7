// The stitching canvas at 1280 x 960: one frame blended into a partly painted
// canvas (position refinement, overlap analysis, multi-band blend, region read
// and write) beside OpenCV's MultiBandBlender on the same region and frame;
// in the reports the frame rate on one core, and a pan composed at its true
// offsets by both against the scene (PSNR, SSIM, seam step, placement).
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_data.h"
#include "bench_scenes.h"
#include "fylmora/livestitch/zxblend.h"
#include "fylmora/support/metrics.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

namespace testkit = fylmora::testkit;

constexpr FrameSize kSize{1280, 960};
const cv::Point kPlace(40, 40);
const cv::Size kCanvas(1280 + 600 + 80, 960 + 450 + 80);

// A canvas with the pan's first frame painted, and the second frame's place as
// it was before that frame: each blend starts from the same state.
struct SecondFrame {
    std::unique_ptr<fylmora::CZxBlend> canvas;
    cv::Point at;
    cv::Mat frame, region, mask;

    SecondFrame() {
        const testkit::Pan& pan = Pan1280();
        canvas = std::make_unique<fylmora::CZxBlend>(
            fylmora::FormatRgb24, kSize.width, kSize.height, kCanvas.width, kCanvas.height,
            cv::Point(kCanvas.width / 2, kCanvas.height / 2), 0, nullptr, nullptr);
        cv::Point first = cv::Point(pan.offsets[0]) + kPlace;
        canvas->blend(pan.frames[0], first.x, first.y);
        at = cv::Point(pan.offsets[1]) + kPlace;
        frame = pan.frames[1];
        region.create(frame.size(), CV_8UC3);
        mask.create(frame.size(), CV_8UC1);
        canvas->readAndWrite(region, mask, at.x, at.y, true);
    }
    void restore() {
        cv::Mat r = region.clone(), m = mask.clone();
        canvas->readAndWrite(r, m, at.x, at.y, false);
    }
    bool blendOnce() {
        int x = at.x, y = at.y;
        return canvas->blend(frame, x, y);
    }
};

SecondFrame& Second() {
    static SecondFrame second;
    return second;
}

std::string FrameRateReport() {
    SecondFrame& s = Second();
    std::vector<double> seconds;
    for (int i = 0; i < 11; ++i) {
        s.restore();
        const auto t0 = Clock::now();
        s.blendOnce();
        seconds.push_back(Seconds(t0, Clock::now()));
    }
    std::nth_element(seconds.begin(), seconds.begin() + 5, seconds.end());
    char text[256];
    std::snprintf(text, sizeof text,
                  "  median of 11 blends on one core: %.1f ms, %.1f frames/s (target 8)\n",
                  seconds[5] * 1e3, 1.0 / seconds[5]);
    return text;
}

// Seam step over the frames' edges inside the covered canvas, averaged over
// every frame after the first.
double PanSeamStep(const Composite& c, cv::Size frame) {
    double sum = 0;
    for (size_t i = 1; i < c.written.size(); ++i) {
        cv::Mat side(c.image.size(), CV_8UC1, cv::Scalar(0));
        side(cv::Rect(c.written[i], frame) & cv::Rect(cv::Point(0, 0), side.size())).setTo(255);
        sum += testkit::seamStep(c.image, side, c.covered);
    }
    return sum / static_cast<double>(c.written.size() - 1);
}

std::string PanReport() {
    const testkit::Pan& pan = Pan1280();
    const Composite ours = ComposeOnCanvas(pan, kPlace, kCanvas);
    const Composite theirs = ComposeWithOpenCv(pan, kPlace, kCanvas, kBands);
    const cv::Mat truth = SceneOnCanvas(LargeScene(), kPlace, kCanvas);
    const cv::Rect box = cv::boundingRect(ours.covered);
    std::vector<cv::Point2d> written, queued;
    for (size_t i = 0; i < ours.written.size(); ++i) {
        written.emplace_back(ours.written[i]);
        queued.emplace_back(ours.queued[i]);
    }
    const testkit::RegistrationError placement = testkit::registrationError(written, queued);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "  %zu frames at their true offsets, noise sigma 2, vignette 6 %%\n"
                  "  PSNR of the covered canvas against the scene: ours %.2f dB, OpenCV %.2f dB "
                  "(target 35)\n"
                  "  SSIM over the covered box: ours %.4f, OpenCV %.4f\n"
                  "  seam step (1 = invisible): ours %.3f, OpenCV %.3f\n"
                  "  refinement moved the frames by %.2f px on average, %.2f px at most\n",
                  pan.frames.size(), testkit::psnr(ours.image, truth, ours.covered),
                  testkit::psnr(theirs.image, truth, theirs.covered),
                  testkit::ssim(ours.image(box), truth(box)),
                  testkit::ssim(theirs.image(box), truth(box)), PanSeamStep(ours, pan.frameSize),
                  PanSeamStep(theirs, pan.frameSize), placement.mean, placement.max);
    return text;
}

VANDREL_ISP_BENCH(FylmoraCanvas) {
    // Region and mask read and written, frame read, the blend's pyramids.
    AddComparison(
        {"fylmora canvas blend of one frame", "cv::detail::MultiBandBlender 5", kSize, 20.0},
        [](benchmark::State& state) {
            SecondFrame& s = Second();
            for (auto _ : state) {
                state.PauseTiming();
                s.restore();
                state.ResumeTiming();
                benchmark::DoNotOptimize(s.blendOnce());
            }
        },
        [](benchmark::State& state) {
            SecondFrame& s = Second();
            for (auto _ : state) {
                benchmark::DoNotOptimize(OpenCvBlendPair(s.region, s.frame, s.mask, kBands).data);
            }
        });
    AddReport("fylmora canvas frame rate (1280 x 960)", FrameRateReport);
    AddReport("fylmora canvas of a 1280 x 960 pan beside OpenCV's MultiBandBlender", PanReport);
}

}  // namespace
}  // namespace vandrel::bench
