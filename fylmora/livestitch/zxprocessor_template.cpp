// The template fallback of registration: a K x K square of the current frame
// searched for in a 3K window of the reference, the peak refined to sub-pixel
// by a weighted centroid, and a test of whether a second peak makes the
// answer ambiguous.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

namespace {

const cv::Size kCentroidWindow(5, 5);
constexpr double kPreciseScore = 0.96;
// Below this the centroid's weights say nothing: keep the integer peak.
constexpr double kLeastCentroidWeight = 1e-6;

}  // namespace

CZxProcessor::Scores CZxProcessor::templateMatch(const cv::Mat& current, const cv::Mat& reference,
                                                 double& dx, double& dy, bool& precise) const {
    const cv::Mat tpl = current(cv::Rect(m_roiPt, m_tplSize));
    // The window shrinks to the frame; the template always fits into it.
    const cv::Rect window =
        cv::Rect(m_searchPt, m_searchSize) & cv::Rect(0, 0, reference.cols, reference.rows);
    cv::Mat response;
    cv::matchTemplate(reference(window), tpl, response, cv::TM_CCOEFF_NORMED);
    double peakScore = 0;
    cv::Point peak;
    cv::minMaxLoc(response, nullptr, &peakScore, nullptr, &peak);

    double unused = 0;
    const cv::Point2d centre = weightedCentroid(response, peak, kCentroidWindow, unused);
    dx = window.x - m_roiPt.x + centre.x;
    dy = window.y - m_roiPt.y + centre.y;

    const cv::Mat positive = response > 0;
    const double background =
        cv::countNonZero(positive) > 0 ? cv::mean(response, positive)[0] : 0.0;

    // Clear the block around the peak and look at what is left.
    const auto blockStart = [](int at, int margin, int size) {
        return at + margin > size ? size - 2 * margin : std::max(at - margin, 0);
    };
    const cv::Rect block = cv::Rect(std::max(0, blockStart(peak.x, m_margin.width, response.cols)),
                                    std::max(0, blockStart(peak.y, m_margin.height, response.rows)),
                                    2 * m_margin.width, 2 * m_margin.height) &
                           cv::Rect(0, 0, response.cols, response.rows);
    response(block).setTo(cv::Scalar::all(0));
    double secondPeak = 0;
    cv::minMaxLoc(response, nullptr, &secondPeak);
    if (peakScore < kPreciseScore && std::trunc(secondPeak - peakScore) == 0) precise = false;
    return {peakScore, background};
}

cv::Point2d CZxProcessor::weightedCentroid(cv::Mat& response, cv::Point peak, cv::Size window,
                                           double& value) {
    const cv::Mat& src = response;
    CV_Assert(CV_32FC1 == src.type());
    const int top = std::max(peak.y - window.height / 2, 0);
    const int bottom = std::min(peak.y + window.height / 2, src.rows - 1);
    const int left = std::max(peak.x - window.width / 2, 0);
    const int right = std::min(peak.x + window.width / 2, src.cols - 1);
    double sum = 0, sumX = 0, sumY = 0;
    int pixels = 0;
    for (int y = top; y <= bottom; ++y) {
        const auto* row = src.ptr<float>(y);
        for (int x = left; x <= right; ++x) {
            // Negative correlations are no evidence of the peak; with them
            // the sum could vanish and the centroid fly off.
            const double w = std::max(0.0, static_cast<double>(row[x]));
            sum += w;
            sumX += w * x;
            sumY += w * y;
            ++pixels;
        }
    }
    if (value != 0 && pixels > 0) value = sum / pixels;
    if (sum < kLeastCentroidWeight) return cv::Point2d(peak);
    return cv::Point2d(sumX, sumY) / (DBL_EPSILON + sum);
}

}  // namespace fylmora
