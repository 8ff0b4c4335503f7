#pragma once
// Focus series for the depth-of-field tests and benchmarks, made in-process
// with the data kit: the stained-tissue specimen as the sharp truth, the
// kit's depth map (a tilted plane with a round hill), slices focused evenly
// through it, and a camera that drifts, zooms and changes brightness while
// the focus moves. The first slice is the reference: no drift, scale 1, gain 1.
#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fylmora/support/sequences.h"
#include "fylmora/support/synth.h"

namespace fylmora::edfstacks {

struct StackSpec {
    cv::Size size{320, 240};
    int slices = 9;
    double maxDrift = 0;   // px, reached along a gentle curve by the last slice
    double scaleSpan = 0;  // the last slice's scale is 1 + this
    double gainStep = 0;   // gains within 1 +- this, the first 1
    uint64_t seed = 58;
    double blurPerDepth = 6;  // defocus sigma per unit of depth
    double noise = 2;
};

// Slice i of n: focus from 0.1 to 1.0 (the depth map's range), drift and
// scale growing with i / (n - 1), the gain stepping up and down.
inline std::vector<testkit::FocusSlice> slicesOf(const StackSpec& spec) {
    std::vector<testkit::FocusSlice> slices;
    const double angle = 0.7 + 0.3 * static_cast<double>(spec.seed % 7);
    for (int i = 0; i < spec.slices; ++i) {
        const double t = spec.slices > 1 ? static_cast<double>(i) / (spec.slices - 1) : 0.0;
        testkit::FocusSlice s;
        s.focusDepth = 0.1 + 0.9 * t;
        // Along a line with a sideways wobble of a tenth, never beyond maxDrift.
        const double along = spec.maxDrift * t * 0.9;
        const double wobble = spec.maxDrift * 0.1 * std::sin(3.0 * t * 3.14159265358979);
        s.drift = cv::Point2d(along * std::cos(angle) - wobble * std::sin(angle),
                              along * std::sin(angle) + wobble * std::cos(angle));
        s.scale = 1.0 + spec.scaleSpan * t;
        s.gain = i == 0 ? 1.0 : 1.0 + spec.gainStep * std::sin(2.1 * i);
        slices.push_back(s);
    }
    return slices;
}

inline cv::Mat specimenOf(const StackSpec& spec) {
    return testkit::makeSpecimen(spec.size, {spec.seed, {}, 0});
}

inline testkit::FocusStack makeStack(const StackSpec& spec) {
    const cv::Mat sharp = specimenOf(spec);
    return testkit::makeFocusStack(sharp, testkit::depthMap(spec.size), spec.blurPerDepth,
                                   slicesOf(spec), {spec.noise, 0.0, spec.seed});
}

// What the engine's tests fuse: 320 x 240, nine slices, the camera drifting
// up to 5 px, zooming out by 0.6 % and changing brightness by up to 4 %.
inline StackSpec smallDrifting() {
    return StackSpec{{320, 240}, 9, 5.0, 0.006, 0.04, 58};
}

// The benchmarks' series: 1280 x 960, twelve slices, drift up to 8 px, scale
// to 1 % and brightness steps of up to 4 %.
inline StackSpec largeDrifting() {
    return StackSpec{{1280, 960}, 12, 8.0, 0.01, 0.04, 59, 12.0};
}

// The same slices without drift, zoom or brightness steps: fusion alone.
inline StackSpec still(StackSpec spec) {
    spec.maxDrift = 0;
    spec.scaleSpan = 0;
    spec.gainStep = 0;
    return spec;
}

// The interior that every slice of a series drifting up to `maxDrift` px and
// zooming by `scaleSpan` still shows: quality is measured there.
inline cv::Rect interior(cv::Size size, double maxDrift, double scaleSpan) {
    const int margin = static_cast<int>(std::ceil(
                           maxDrift + 0.5 * scaleSpan * std::max(size.width, size.height))) +
                       2;
    return cv::Rect(margin, margin, size.width - 2 * margin, size.height - 2 * margin);
}

}  // namespace fylmora::edfstacks
