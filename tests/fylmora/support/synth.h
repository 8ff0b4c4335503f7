#pragma once
// Synthetic camera frames cut from a real photograph at known offsets, and
// focus stacks with a known depth map, drift and brightness: the ground truth
// of the stitching and depth-of-field tests and benchmarks. All images are
// 8-bit, 3 channels, red first.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace fylmora::testkit {

// What the camera adds to the clean view.
struct Imperfections {
    double noiseSigma = 2.0;  // Gaussian noise, grey levels
    double vignette = 0.0;    // brightness lost in the frame corners (0.06: 6 %)
    uint64_t seed = 1;
};

// The photograph enlarged for paths that need room; at most 2x.
cv::Mat upscale(const cv::Mat& scene, double factor);

// The clean view of `scene` with the frame's top-left corner at `offset`
// (scene pixels, sub-pixel allowed), by a translation with bilinear
// interpolation, as 32-bit float samples.
cv::Mat cutView(const cv::Mat& scene, cv::Point2d offset, cv::Size size);

// dst(p) = image(((p - drift) - c) x scale + c), c = (cols / 2, rows / 2), by
// bilinear interpolation: what a camera that drifted by `drift` and zoomed
// out by `scale` about the frame centre sees (see FocusSlice).
cv::Mat driftAndScale(const cv::Mat& image, cv::Point2d drift, double scale);

// A float view with vignette and noise, rounded to 8 bits.
cv::Mat expose(const cv::Mat& view, const Imperfections& imperfections);

cv::Mat cameraFrame(const cv::Mat& scene, cv::Point2d offset, cv::Size size,
                    const Imperfections& imperfections);

// The stitching engine's grey working image of an RGB frame: red-first grey
// as 32-bit float.
cv::Mat workingGrey(const cv::Mat& rgb);

// A pan: one frame per offset, each with its own noise.
struct Pan {
    cv::Size frameSize;
    std::vector<cv::Point2d> offsets;
    std::vector<cv::Mat> frames;
};

Pan makePan(const cv::Mat& scene, cv::Size frameSize, const std::vector<cv::Point2d>& offsets,
            const Imperfections& imperfections);

// Offsets of a serpentine grid: `columns` x `rows` frames `step` apart from
// `start`, left to right on even rows and back on odd ones.
std::vector<cv::Point2d> serpentine(cv::Point2d start, cv::Point2d step, int columns, int rows);

// One slice of a focus series. Pixel p of the slice shows the defocused
// sharp image at ((p - drift) - c) x scale + c, with c = (cols / 2, rows / 2)
// in whole pixels: the mapping a depth-of-field engine estimates.
struct FocusSlice {
    double focusDepth = 0;  // depth in focus, 0..1
    cv::Point2d drift;      // content moved by this much against the sharp image
    double gain = 1;        // brightness factor
    double scale = 1;       // above 1: the slice shows more of the specimen (zoomed out)
};

struct FocusStack {
    cv::Mat sharp;        // the all-in-focus truth
    cv::Mat depth;        // CV_32F, 0..1
    double blurPerDepth;  // Gaussian sigma per unit of defocus
    std::vector<FocusSlice> slices;
    std::vector<cv::Mat> frames;
};

// A smooth depth map in 0..1: a tilted plane with a round hill.
cv::Mat depthMap(cv::Size size);

// `sharp` blurred with sigma = blurPerDepth * |depth - focusDepth| at every
// pixel, as 32-bit float samples.
cv::Mat defocus(const cv::Mat& sharp, const cv::Mat& depth, double focusDepth, double blurPerDepth);

FocusStack makeFocusStack(const cv::Mat& sharp, const cv::Mat& depth, double blurPerDepth,
                          const std::vector<FocusSlice>& slices,
                          const Imperfections& imperfections);

}  // namespace fylmora::testkit
