// The coarse stage of registration, on frames reduced ten times: phase
// correlation, the search over its wrap-around ambiguity, and the choice of
// the most textured region for the fine stages.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

namespace {

// Distance of a region from the frame's border, full-resolution pixels.
constexpr int kRegionInset = 5;
constexpr int kRegionClearance = 6;

}  // namespace

void CZxProcessor::preRegister(const cv::Mat& current, const cv::Mat& referenceSmall, double& px,
                               double& py) {
    const cv::Mat currentSmall = reduce(current);
    const int w = cv::getOptimalDFTSize(currentSmall.cols);
    const int h = cv::getOptimalDFTSize(currentSmall.rows);
    const auto extended = [w, h](const cv::Mat& image) {
        cv::Mat out;
        cv::copyMakeBorder(image, out, 0, h - image.rows, 0, w - image.cols, cv::BORDER_REPLICATE);
        return out;
    };
    const cv::Point2d shift = cv::phaseCorrelate(extended(currentSmall), extended(referenceSmall));
    // Halves to even, the default rounding mode.
    const int ox = static_cast<int>(std::nearbyint(shift.x));
    const int oy = static_cast<int>(std::nearbyint(shift.y));

    // The correlation knows the shift only modulo the transform size: try the
    // neighbouring periods and halves and keep what overlaps best.
    const int us[] = {-w, -w / 2, 0, w / 2, w};
    const int vs[] = {-h, -h / 2, 0, h / 2, h};
    double best = 0, second = 0;
    for (int u : us) {
        for (int v : vs) {
            const cv::Point2d candidate(ox + u, oy + v);
            const double c = matchEval(referenceSmall, currentSmall, ox + u, oy + v);
            if (c > best) {
                m_secondPos = cv::Point2d(px, py);
                px = candidate.x;
                py = candidate.y;
                second = best;
                best = c;
            } else if (c > second) {
                m_secondPos = candidate;
                second = c;
            }
        }
    }

    cv::Mat laplacian;
    cv::Laplacian(currentSmall, laplacian, CV_32F, 1, 1, 0, cv::BORDER_DEFAULT);
    cv::Mat sums;
    cv::integral(laplacian.mul(laplacian), sums, CV_64F);
    subProc(sums, current.cols, current.rows, static_cast<int>(std::trunc(px)),
            static_cast<int>(std::trunc(py)), m_roiPt, m_searchPt);
    if (best < 0.8) {
        subProc(sums, current.cols, current.rows, static_cast<int>(std::trunc(m_secondPos.x)),
                static_cast<int>(std::trunc(m_secondPos.y)), m_roiPt2, m_searchPt2);
    }
}

double CZxProcessor::matchEval(const cv::Mat& a, const cv::Mat& b, int dx, int dy) const {
    const int ow = b.cols - std::abs(dx);
    const int oh = b.rows - std::abs(dy);
    if (ow < 1 || oh < 1 || std::min(ow, oh) < std::max(a.rows / m_scale, a.cols / m_scale)) {
        return 0;
    }
    const cv::Rect inA(std::max(dx, 0), std::max(dy, 0), ow, oh);
    const cv::Rect inB(dx > 0 ? 0 : -dx, dy > 0 ? 0 : -dy, ow, oh);
    // Deviations from each part's own mean, negatives cut off at 0.
    const auto deviations = [](const cv::Mat& part) {
        cv::Mat out;
        cv::Mat(part - cv::mean(part)).convertTo(out, CV_8U);
        return out;
    };
    const cv::Mat pa = deviations(a(inA));
    const cv::Mat pb = deviations(b(inB));
    const double aa = pa.dot(pa);
    const double bb = pb.dot(pb);
    if (aa <= 0 || bb <= 0) return 0;
    return pa.dot(pb) / std::sqrt(aa * bb);
}

void CZxProcessor::subProc(const cv::Mat& integralImage, const int& columns, const int& rows,
                           const int& dx, const int& dy, cv::Point& region,
                           cv::Point& searchCorner) const {
    const int k = m_tplSize.width;
    const int ew = std::max(m_roiSize.width, k) / m_scale;
    const int eh = (m_roiSize.width > k ? m_roiSize.height : k) / m_scale;
    // The window with the most texture among those whose predicted place in
    // the reference lies inside it; the first maximum wins.
    cv::Point best(0, 0);
    double bestTexture = 0;
    const int lastI = integralImage.cols - ew - 2 - std::max(dx, 0);
    const int lastJ = integralImage.rows - eh - 2 - std::max(dy, 0);
    for (int i = std::max(1, 1 - dx); i <= lastI; ++i) {
        for (int j = std::max(1, 1 - dy); j <= lastJ; ++j) {
            const double sum = integralImage.at<double>(j + eh, i + ew) -
                               integralImage.at<double>(j, i + ew) -
                               integralImage.at<double>(j + eh, i) + integralImage.at<double>(j, i);
            const double texture = std::fabs(std::trunc(sum));
            if (texture > bestTexture) {
                bestTexture = texture;
                best = cv::Point(i, j);
            }
        }
    }
    // Clamped at 0 as well, for frames that leave no room beside the region.
    region.x = std::max(0, std::min(columns - m_scale * ew - kRegionClearance,
                                    std::max(m_scale * best.x, kRegionInset)));
    region.y = std::max(0, std::min(rows - m_scale * eh - kRegionClearance,
                                    std::max(m_scale * best.y, kRegionInset)));
    searchCorner.x = std::max(
        0, std::min(columns - m_searchSize.width - 1, std::max(region.x + m_scale * dx - k, 0)));
    searchCorner.y = std::max(
        0, std::min(rows - m_searchSize.height - 1, std::max(region.y + m_scale * dy - k, 0)));
}

}  // namespace fylmora
