// Focus series through the engine while the camera drifts and zooms: every
// frame's alignment within a pixel and 0.002 in scale of the truth, and the
// fused image within 0.5 dB of the same fuser given the frames aligned by
// the truth.
#include <gtest/gtest.h>

#include <string>

#include "edf_fixture.h"
#include "fylmora/support/metrics.h"

namespace fylmora {
namespace {

struct SeriesCase {
    const char* name;
    edfstacks::StackSpec spec;
};

edfstacks::StackSpec withGains(edfstacks::StackSpec spec) {
    spec.gainStep = 0.04;
    return spec;
}

const SeriesCase kSeries[] = {
    {"StillWithBrightnessSteps", withGains(edfstacks::still(edfstacks::smallDrifting()))},
    {"Drifting5pxZooming06", edfstacks::smallDrifting()},
    {"Drifting12pxZooming15", {{320, 240}, 9, 12.0, 0.015, 0.04, 61}},
    {"ZoomingIn", {{320, 240}, 9, 3.0, -0.01, 0.03, 62}},
    {"DeepDefocus", {{320, 240}, 12, 8.0, 0.01, 0.04, 59, 12.0}},
};

// The driver's road with the true mapping in place of the estimate: what
// the fuser makes of the series perfectly aligned.
cv::Mat fusedByTheTruth(const testkit::FocusStack& stack, int method) {
    const CZxProcess balancer(method);
    const std::unique_ptr<CEdfFuser> fuser = makeFuser(method);
    fuser->init(stack.frames[0]);
    cv::Mat fused = stack.frames[0].clone();
    for (size_t i = 1; i < stack.frames.size(); ++i) {
        cv::Mat in = stack.frames[i].clone();
        cv::Mat reference = fused.clone();
        if (i >= 2) balancer.balanceBrightness(in, reference);
        EdfAlignment truth;
        truth.aligned = truth.refined = true;
        truth.dx = stack.slices[i].drift.x;
        truth.dy = stack.slices[i].drift.y;
        truth.s = stack.slices[i].scale;
        CZxProcess::resampleOnto(in, truth);
        cv::Mat out;
        fuser->doFuse(in, out);
        fused = out;
    }
    return fused;
}

class EdfSeries : public testing::TestWithParam<SeriesCase> {};

TEST_P(EdfSeries, FramesAlignWithinAPixelAndTheFusionMatchesTheTrulyAligned) {
    const SeriesCase& c = GetParam();
    const testkit::FocusStack stack = edfstacks::makeStack(c.spec);
    const cv::Rect inner = edfstacks::interior(c.spec.size, c.spec.maxDrift, c.spec.scaleSpan);
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE("method " + std::to_string(method));
        EdfRig rig(EdfSetup{method});
        ASSERT_TRUE(rig.pushAllInLockstep(stack.frames));
        const std::vector<EdfReport> reports = rig.recorder.reports();
        ASSERT_EQ(reports.size(), stack.frames.size());
        for (size_t i = 1; i < reports.size(); ++i) {
            const EdfAlignment& a = reports[i].alignment;
            const testkit::FocusSlice& truth = stack.slices[i];
            EXPECT_TRUE(a.aligned && a.refined && a.fused) << "frame " << i;
            EXPECT_LE(cv::norm(cv::Point2d(a.dx, a.dy) - truth.drift), 1.0) << "frame " << i;
            EXPECT_LE(std::abs(a.s - truth.scale), 0.002) << "frame " << i;
        }
        const double ours = testkit::psnr(reports.back().image(inner), stack.sharp(inner));
        const cv::Mat aligned = fusedByTheTruth(stack, method);
        EXPECT_GE(ours, testkit::psnr(aligned(inner), stack.sharp(inner)) - 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Series, EdfSeries, testing::ValuesIn(kSeries),
                         [](const testing::TestParamInfo<SeriesCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace fylmora
