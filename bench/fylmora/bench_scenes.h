#pragma once
// Frames of 1280 x 960 for the engines' benchmarks, cut in-process from the
// committed scene photograph enlarged 2x (1920 x 1440), and OpenCV's own
// multi-band blending of the same images as the reference.
#include <opencv2/core.hpp>

#include <vector>

#include "fylmora/support/synth.h"

namespace vandrel::bench {

constexpr int kBands = 5;  // what the canvas uses for 1280 x 960 frames

// The committed scene enlarged 2x (built once).
const cv::Mat& LargeScene();

// Two views of one place of the scene with their own noise and vignette, the
// right one 8 % brighter (an exposure change), and a mask keeping the left
// view left of `seamColumn`: a seam that shows unless it is blended.
struct SeamPair {
    cv::Mat left;
    cv::Mat right;
    cv::Mat mask;
    int seamColumn;
};
const SeamPair& Pair1280();

// A 2 x 2 serpentine pan of 1280 x 960 frames, 600 x 450 px apart.
const fylmora::testkit::Pan& Pan1280();

// OpenCV's multi-band blender on one pair: `mask` 255 keeps the left image.
cv::Mat OpenCvBlendPair(const cv::Mat& left, const cv::Mat& right, const cv::Mat& mask, int bands);

// A pan composed on a canvas of `canvasSize`, the frame at scene offset o
// placed at o + place (offsets rounded).
struct Composite {
    cv::Mat image;                   // CV_8UC3
    cv::Mat covered;                 // CV_8UC1, 255 where a frame was written
    std::vector<cv::Point> written;  // where each frame went (the canvas may refine)
    std::vector<cv::Point> queued;   // where it was placed
};

// Through the stitching canvas, one blend after the other on this thread.
Composite ComposeOnCanvas(const fylmora::testkit::Pan& pan, cv::Point place, cv::Size canvasSize);
// Through OpenCV's multi-band blender, a later frame covering an earlier one.
Composite ComposeWithOpenCv(const fylmora::testkit::Pan& pan, cv::Point place, cv::Size canvasSize,
                            int bands);

// The scene as a canvas of that size would show it.
cv::Mat SceneOnCanvas(const cv::Mat& scene, cv::Point place, cv::Size canvasSize);

}  // namespace vandrel::bench
