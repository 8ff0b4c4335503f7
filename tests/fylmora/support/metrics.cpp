/*
 * Turns images and position lists into single figures that a test can hold against a threshold.
 * The sample-wise measures average differences channel by channel, while the structural,
 * sharpness, seam and phase measures first pass through greyFloat and work on one float channel.
 * The position measures reduce each measured and true pair to its distance. No state is kept
 * between calls, and inputs that must match in size are checked by CV_Assert, which throws on a
 * mismatch.
 */
#include "fylmora/support/metrics.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fylmora::testkit {

namespace {

// Three-channel input is read as RGB; BGR data would swap the red and blue weights. Values keep
// their scale, so 8-bit images stay in 0 to 255, and float lets later products and differences go
// negative or exceed 255.
cv::Mat greyFloat(const cv::Mat& image) {
    cv::Mat grey = image;
    if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    cv::Mat f;
    grey.convertTo(f, CV_32F);
    return f;
}

cv::Mat gaussian(const cv::Mat& image) {
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(11, 11), 1.5, 1.5, cv::BORDER_REFLECT_101);
    return out;
}

}  // namespace

double meanAbsDiff(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
    CV_Assert(a.size() == b.size() && a.type() == b.type());
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    // cv::mean always returns four entries, hence the sum over the real channels only. A mask that
    // selects no pixel gives a mean of 0.
    const cv::Scalar mean = cv::mean(diff, mask.empty() ? cv::noArray() : mask);
    double sum = 0;
    for (int c = 0; c < a.channels(); ++c) sum += mean[c];
    return sum / a.channels();
}

double psnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
    CV_Assert(a.size() == b.size() && a.type() == b.type());
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    // Widened before squaring, because 8-bit products would saturate at 255.
    diff.convertTo(diff, CV_64F);
    diff = diff.mul(diff);
    const cv::Scalar mean = cv::mean(diff, mask.empty() ? cv::noArray() : mask);
    double mse = 0;
    for (int c = 0; c < a.channels(); ++c) mse += mean[c];
    mse /= a.channels();
    // Equal images would divide by zero below. A uniform difference of 5 gives an mse of 25, so 10
    // * log10(65025 / 25), about 34.2 dB.
    if (mse <= 0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double ssim(const cv::Mat& a, const cv::Mat& b) {
    CV_Assert(a.size() == b.size());
    const double c1 = std::pow(0.01 * 255, 2);
    const double c2 = std::pow(0.03 * 255, 2);
    const cv::Mat x = greyFloat(a);
    const cv::Mat y = greyFloat(b);
    const cv::Mat mx = gaussian(x);
    const cv::Mat my = gaussian(y);
    const cv::Mat mx2 = mx.mul(mx);
    const cv::Mat my2 = my.mul(my);
    const cv::Mat mxy = mx.mul(my);
    // Local variance as the blurred square minus the squared blurred mean; the covariance follows
    // the same pattern. All the blurs must use the same window for this identity to hold.
    const cv::Mat sx2 = gaussian(x.mul(x)) - mx2;
    const cv::Mat sy2 = gaussian(y.mul(y)) - my2;
    const cv::Mat sxy = gaussian(x.mul(y)) - mxy;
    cv::Mat numerator = (2 * mxy + c1).mul(2 * sxy + c2);
    cv::Mat denominator = (mx2 + my2 + c1).mul(sx2 + sy2 + c2);
    cv::Mat map;
    cv::divide(numerator, denominator, map);
    return cv::mean(map)[0];
}

double tenengrad(const cv::Mat& image) {
    const cv::Mat grey = greyFloat(image);
    cv::Mat gx, gy;
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    // The magnitude stays squared, so doubling the contrast quadruples the score; compare only
    // images of like content and exposure.
    return cv::mean(gx.mul(gx) + gy.mul(gy))[0];
}

double seamStep(const cv::Mat& image, const cv::Mat& side, const cv::Mat& valid, int clearance) {
    CV_Assert(image.size() == side.size() && side.type() == CV_8UC1);
    CV_Assert(valid.empty() || (valid.size() == side.size() && valid.type() == CV_8UC1));
    const cv::Mat grey = greyFloat(image);
    // Distance of every pixel from the boundary: zero on both sides of it.
    cv::Mat boundary(side.size(), CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < side.rows; ++y) {
        for (int x = 0; x < side.cols; ++x) {
            const bool in = side.at<uchar>(y, x) != 0;
            const bool rightDiffers = x + 1 < side.cols && (side.at<uchar>(y, x + 1) != 0) != in;
            const bool belowDiffers = y + 1 < side.rows && (side.at<uchar>(y + 1, x) != 0) != in;
            if (rightDiffers || belowDiffers) boundary.at<uchar>(y, x) = 0;
        }
    }
    cv::Mat distance;
    // Distances run to the nearest zero pixel, which is why the boundary is drawn as 0 on 255.
    cv::distanceTransform(boundary, distance, cv::DIST_L2, 3);

    double seamSum = 0, interiorSum = 0;
    long long seamCount = 0, interiorCount = 0;
    // Sorts a neighbour pair into seam or interior. Pairs on one side but closer than the
    // clearance count for neither, so that blending near the seam does not colour the baseline.
    const auto pair = [&](int x0, int y0, int x1, int y1) {
        if (!valid.empty() && (valid.at<uchar>(y0, x0) == 0 || valid.at<uchar>(y1, x1) == 0)) {
            return;
        }
        const double step = std::abs(grey.at<float>(y1, x1) - grey.at<float>(y0, x0));
        const bool across = (side.at<uchar>(y0, x0) != 0) != (side.at<uchar>(y1, x1) != 0);
        if (across) {
            seamSum += step;
            ++seamCount;
        } else if (distance.at<float>(y0, x0) >= clearance &&
                   distance.at<float>(y1, x1) >= clearance) {
            interiorSum += step;
            ++interiorCount;
        }
    };
    // Looking only right and down visits each adjacent pair once.
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            if (x + 1 < grey.cols) pair(x, y, x + 1, y);
            if (y + 1 < grey.rows) pair(x, y, x, y + 1);
        }
    }
    // Without a seam, an interior pair or any interior texture there is no ratio to form, so 0 can
    // mean that nothing was measurable. Otherwise mean steps of 6 across and 4 inside give 1.5.
    if (seamCount == 0 || interiorCount == 0 || interiorSum <= 0) return 0;
    return (seamSum / static_cast<double>(seamCount)) /
           (interiorSum / static_cast<double>(interiorCount));
}

RegistrationError registrationError(const std::vector<cv::Point2d>& measured,
                                    const std::vector<cv::Point2d>& truth) {
    CV_Assert(measured.size() == truth.size());
    RegistrationError error;
    for (size_t i = 0; i < measured.size(); ++i) {
        const double d = cv::norm(measured[i] - truth[i]);
        error.mean += d;
        error.max = std::max(error.max, d);
    }
    if (!measured.empty()) error.mean /= static_cast<double>(measured.size());
    return error;
}

ErrorStats errorStats(const std::vector<cv::Point2d>& measured,
                      const std::vector<cv::Point2d>& truth) {
    CV_Assert(measured.size() == truth.size());
    ErrorStats stats;
    std::vector<double> d;
    for (size_t i = 0; i < measured.size(); ++i) d.push_back(cv::norm(measured[i] - truth[i]));
    stats.count = d.size();
    if (d.empty()) return stats;
    std::sort(d.begin(), d.end());
    const size_t n = d.size();
    // An even count has no middle element, so the two central distances are averaged.
    stats.median = n % 2 == 1 ? d[n / 2] : 0.5 * (d[n / 2 - 1] + d[n / 2]);
    // The rank counts from 1, hence the - 1 in the index: 30 distances give ceil(28.5) = 29, so
    // d[28].
    const auto rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
    stats.p95 = d[std::max<size_t>(rank, 1) - 1];
    stats.max = d.back();
    return stats;
}

cv::Point2d phaseOffset(const cv::Mat& frame, const cv::Mat& reference) {
    CV_Assert(frame.size() == reference.size());
    cv::Mat window;
    // The window fades the borders, since the Fourier transform treats the image as periodic and
    // its edges would otherwise add false structure.
    cv::createHanningWindow(window, frame.size(), CV_32F);
    return cv::phaseCorrelate(greyFloat(frame), greyFloat(reference), window);
}

}  // namespace fylmora::testkit
