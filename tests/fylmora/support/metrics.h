#pragma once
// Image quality measures of the stitching and depth-of-field checks.
#include <opencv2/core.hpp>

#include <vector>

namespace fylmora::testkit {

// Peak signal-to-noise ratio in dB of two 8-bit images over all channels,
// inside `mask` (non-zero) when one is given; infinity when they are equal.
double psnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat());

// Mean structural similarity of the grey images (Gaussian window, sigma 1.5).
double ssim(const cv::Mat& a, const cv::Mat& b);

// Mean squared Sobel gradient magnitude of the grey image: higher is sharper.
double tenengrad(const cv::Mat& image);

// Mean absolute difference per sample inside `mask` (all pixels without one).
double meanAbsDiff(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat());

// How visible the boundary of `side` (non-zero on one side of a seam) is in
// `image`: the mean grey step between neighbours across the boundary divided
// by the mean step between neighbours at least `clearance` pixels away from
// it. About 1 for an invisible seam, larger for a visible one. With `valid`,
// only neighbours that both lie in it count (e.g. the covered canvas).
double seamStep(const cv::Mat& image, const cv::Mat& side, const cv::Mat& valid = cv::Mat(),
                int clearance = 8);

struct RegistrationError {
    double mean = 0;
    double max = 0;
};

// Euclidean distances between measured and true positions, pair by pair.
RegistrationError registrationError(const std::vector<cv::Point2d>& measured,
                                    const std::vector<cv::Point2d>& truth);

// The distribution of those distances.
struct ErrorStats {
    size_t count = 0;
    double median = 0;
    double p95 = 0;  // 95th percentile (nearest rank)
    double max = 0;
};
ErrorStats errorStats(const std::vector<cv::Point2d>& measured,
                      const std::vector<cv::Point2d>& truth);

// The accuracy baseline of registration: full-resolution phase correlation of
// the grey frames (Hanning window). A point x of `frame` shows what x + the
// result shows in `reference`.
cv::Point2d phaseOffset(const cv::Mat& frame, const cv::Mat& reference);

}  // namespace fylmora::testkit
