#pragma once
// What the depth-of-field tests share: OpenCV kept on the calling threads
// under ThreadSanitizer, small images and their comparisons, and the fusers
// by method.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>

#include "edf_rig.h"
#include "edf_stacks.h"
#include "fylmora/liveedf/edffuser/pyrfuser.h"
#include "fylmora/liveedf/edffuser/stackfuser.h"

namespace fylmora {

#if defined(__SANITIZE_THREAD__)
// OpenCV's worker pool is not built with ThreadSanitizer; under it OpenCV
// works on the calling threads, where the engine's own joins order the work.
inline const bool kEdfOpenCvOnCallingThreads = (cv::setNumThreads(1), true);
#endif

inline std::unique_ptr<CEdfFuser> makeFuser(int method) {
    if (method == EdfMethodStack) return std::make_unique<CStackFuser>();
    return std::make_unique<CPyrFuser>(method);
}

inline cv::Mat randomImage(cv::Size size, uint64_t seed, int type = CV_8UC3) {
    cv::Mat image(size, type);
    cv::RNG(seed).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

inline cv::Mat flatImage(cv::Size size, int level) {
    return cv::Mat(size, CV_8UC3, cv::Scalar::all(level));
}

inline cv::Mat blurred(const cv::Mat& image, double sigma) {
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT_101);
    return out;
}

inline bool sameImage(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The mean grey level of an 8-bit RGB image.
inline double meanLevel(const cv::Mat& rgb) {
    const cv::Scalar m = cv::mean(rgb);
    return (m[0] + m[1] + m[2]) / 3.0;
}

// A textured 8-bit RGB image of the specimen.
inline cv::Mat specimen(cv::Size size, uint64_t seed = 58) {
    return testkit::makeSpecimen(size, {seed, {}, 0});
}

}  // namespace fylmora
