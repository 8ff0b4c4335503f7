// The multi-band blend beside OpenCV's MultiBandBlender on the same 1280 x 960
// pair with the same band count: time, and in the report the difference of
// the two results inside the transition and how visible each seam is.
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

#include "bench_scenes.h"
#include "fylmora/livestitch/zxmultiband.h"
#include "fylmora/support/metrics.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

namespace testkit = fylmora::testkit;

constexpr FrameSize kSize{1280, 960};

cv::Mat OurBlend(const SeamPair& p) {
    cv::Mat out = fylmora::CZxMultiBandBlend(p.left, p.right, p.mask, kBands).blend();
    out.convertTo(out, CV_8U);
    return out;
}

std::string QualityReport() {
    const SeamPair& p = Pair1280();
    const cv::Mat ours = OurBlend(p);
    const cv::Mat theirs = OpenCvBlendPair(p.left, p.right, p.mask, kBands);
    cv::Mat hard = p.right.clone();
    p.left.copyTo(hard, p.mask);
    // The widest band reaches about 2^(bands + 1) pixels from the seam.
    const int reach = 1 << (kBands + 1);
    cv::Mat transition(p.mask.size(), CV_8UC1, cv::Scalar(0));
    transition.colRange(p.seamColumn - reach, p.seamColumn + reach).setTo(255);
    const double mad = testkit::meanAbsDiff(ours, theirs, transition);
    const double oursStep = testkit::seamStep(ours, p.mask);
    const double theirStep = testkit::seamStep(theirs, p.mask);
    const double hardStep = testkit::seamStep(hard, p.mask);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "  mean |ours - OpenCV| within %d px of the seam: %.2f grey levels (limit 3)\n"
                  "  seam step (1 = invisible): ours %.3f, OpenCV %.3f, ratio %.3f (limit 1.10); "
                  "unblended %.3f\n"
                  "  PSNR ours against OpenCV over the frame: %.1f dB\n",
                  reach, mad, oursStep, theirStep, oursStep / theirStep, hardStep,
                  testkit::psnr(ours, theirs));
    return text;
}

VANDREL_ISP_BENCH(FylmoraMultiBand) {
    // Reads two images and the mask, writes one (and the pyramids around them).
    AddComparison(
        {"fylmora multi-band blend 5 bands", "cv::detail::MultiBandBlender 5", kSize, 10.0},
        [](benchmark::State& state) {
            const SeamPair& p = Pair1280();
            for (auto _ : state) benchmark::DoNotOptimize(OurBlend(p).data);
        },
        [](benchmark::State& state) {
            const SeamPair& p = Pair1280();
            for (auto _ : state) {
                benchmark::DoNotOptimize(OpenCvBlendPair(p.left, p.right, p.mask, kBands).data);
            }
        });
    AddReport("fylmora multi-band blend against OpenCV (1280 x 960, 5 bands)", QualityReport);
}

}  // namespace
}  // namespace vandrel::bench
