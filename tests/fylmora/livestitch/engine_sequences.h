#pragma once
// The long synthetic runs of the engine's quality checks (tests and the
// comparison report of bench/fylmora): 640 x 480 frames over a synthetic
// specimen, 200 frames each, with the engine's registration error measured
// against the truth over its confident frames.
#include <opencv2/core.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fylmora/livestitch/zxprocessor.h"
#include "fylmora/support/metrics.h"
#include "fylmora/support/sequences.h"

namespace fylmora::sequences {

inline const cv::Size kFrame(640, 480);
inline const cv::Size kScene(4600, 1800);
// What the camera adds: sensor noise and a mild vignette.
inline const testkit::Imperfections kCamera{2.0, 0.04, 57};
// A bare patch is seen without vignette, which would otherwise register as
// a stage standing still.
inline const testkit::Imperfections kCameraFlat{2.0, 0.0, 58};

inline std::shared_ptr<const cv::Mat> specimen(const testkit::SpecimenStyle& style) {
    return std::make_shared<const cv::Mat>(testkit::makeSpecimen(kScene, style));
}

inline const std::shared_ptr<const cv::Mat>& tissue() {
    static const std::shared_ptr<const cv::Mat> scene = specimen({5, {}, 0});
    return scene;
}

// (a) A steady pan right at 5 % of the width per frame, back at 8 %.
inline testkit::FrameSequence steadyPan() {
    testkit::Path path = testkit::straightPath({100, 600}, {32, 0}, 120);
    testkit::appendMove(path, {150, 640}, 80);
    return {"steady pan", tissue(), kFrame, path, kCamera};
}

// (b) A serpentine raster: rows of 40 frames 24 px apart (3.75 %), 150 px
// between rows in five moves, standing still 6 frames at each row's end.
inline testkit::FrameSequence serpentine() {
    testkit::Path path = testkit::serpentinePath({300, 200}, {24, 150}, 40, 4, 5, 6);
    return {"serpentine with stops", tissue(), kFrame, path, kCamera};
}

// (c) A pan that jumps 1.5 frame widths, goes on there, then comes back to
// where it left and goes on from there.
inline testkit::FrameSequence jump(size_t& jumpAt, size_t& returnAt) {
    testkit::Path path = testkit::straightPath({100, 600}, {30, 0}, 70);
    jumpAt = path.size();
    const cv::Point2d left = path.back();
    path.push_back(left + cv::Point2d(1.5 * kFrame.width, 0));
    testkit::appendMove(path, path.back() + cv::Point2d(20 * 39, 0), 39);
    returnAt = path.size();
    path.push_back(left);
    testkit::appendMove(path, left + cv::Point2d(-22 * 89, 0), 89);
    return {"jump of 1.5 widths", tissue(), kFrame, path, kCamera};
}

// (d) A pan over a bare patch of slide, wider than a frame, and back.
inline const cv::Rect kFlatPatch(1600, 400, 1400, 900);
inline testkit::FrameSequence flatPatch(size_t& returnAt) {
    static const std::shared_ptr<const cv::Mat> scene = specimen({5, kFlatPatch, 0});
    // Frames 32 to 75 lie wholly on the patch.
    testkit::Path path = testkit::straightPath({600, 600}, {32, 0}, 56);
    testkit::appendStop(path, 20);
    returnAt = path.size();
    testkit::appendMove(path, {200, 600}, 124);
    return {"flat patch", scene, kFrame, path, kCameraFlat};
}

// (e) A pan with every third frame out of focus.
inline testkit::FrameSequence blurredThirds() {
    testkit::FrameSequence s("one blurred frame in three", tissue(), kFrame,
                             testkit::straightPath({100, 300}, {18, 2}, 200), kCamera);
    for (size_t i = 1; i < s.size(); i += 3) s.blur(i, 3.0);
    return s;
}

// (f) Sub-pixel steps, right and down, then back.
inline testkit::FrameSequence subPixel() {
    testkit::Path path = testkit::straightPath({120.25, 300.5}, {21.37, 3.71}, 110);
    testkit::appendMove(path, {300.4, 420.9}, 90);
    return {"sub-pixel offsets", tissue(), kFrame, path, kCamera};
}

// (g) A periodic specimen: a dot lattice 48 px apart over the tissue, which
// shows through with the rest of the weight.
inline testkit::FrameSequence periodic(double latticeWeight = 0.65) {
    testkit::Path path = testkit::straightPath({100, 500}, {27, 1.5}, 130);
    testkit::appendMove(path, {400, 420}, 70);
    char name[64];
    std::snprintf(name, sizeof name, "periodic texture (%.0f %% lattice)", 100 * latticeWeight);
    return {name, specimen({6, {}, 48, latticeWeight}), kFrame, path, kCamera};
}

// Full-HD frames for timing: 30 frames right at 5 % of the width, 30 back.
inline const cv::Size kFrameHd(1920, 1080);
inline testkit::FrameSequence hdPan() {
    static const std::shared_ptr<const cv::Mat> scene =
        std::make_shared<const cv::Mat>(testkit::makeSpecimen({4900, 1400}, {7, {}, 0}));
    testkit::Path path = testkit::straightPath({50, 100}, {96, 4}, 31);
    testkit::appendMove(path, {60, 150}, 29);
    return {"full-HD pan", scene, kFrameHd, path, kCamera};
}

struct RunSummary {
    size_t frames = 0;
    size_t confident = 0;  // quality 1 after the start frame
    size_t handedOff = 0;
    testkit::ErrorStats confidentError;  // unrounded positions of quality 1
    testkit::ErrorStats reportedError;   // the same positions as reported (rounded)
    double worstHandedOff = 0;           // largest error of a frame handed to the canvas
    testkit::ErrorStats baselineError;   // phase correlation against the same references
};

// The engine's errors over a run; the baseline registers each confident frame
// against the reference the engine used, by full-resolution phase correlation.
inline RunSummary summarise(const testkit::FrameSequence& s,
                            const std::vector<FylmoraFrameObservation>& observations,
                            bool withBaseline) {
    RunSummary r;
    r.frames = observations.size();
    std::vector<cv::Point2d> measured, rounded, truth, baseline;
    for (const FylmoraFrameObservation& o : observations) {
        const cv::Point2d t = s.truth(o.sequence);
        if (o.handedOff) {
            ++r.handedOff;
            r.worstHandedOff = std::max(r.worstHandedOff, cv::norm(o.position - t));
        }
        if (o.startFrame || o.quality != StitchQualityGood) continue;
        ++r.confident;
        measured.push_back(o.position);
        rounded.emplace_back(std::round(o.position.x), std::round(o.position.y));
        truth.push_back(t);
        if (withBaseline) {
            const cv::Point2d d =
                testkit::phaseOffset(s.frame(o.sequence), s.frame(o.referenceSequence));
            baseline.push_back(s.truth(o.referenceSequence) + d);
        }
    }
    r.confidentError = testkit::errorStats(measured, truth);
    r.reportedError = testkit::errorStats(rounded, truth);
    if (withBaseline) r.baselineError = testkit::errorStats(baseline, truth);
    return r;
}

}  // namespace fylmora::sequences
