// The feature stage of registration: FAST corners at a threshold that follows
// the region's contrast, ORB descriptors, the ratio test, a consistency filter
// of neighbouring matches, and a random consensus of the displacement,
// cross-checked against the mean of all good matches.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

namespace {

constexpr float kRatio = 0.65f;          // nearest over second nearest descriptor distance
constexpr int kNeighbours = 7;           // of each match in the consistency filter
constexpr int kMostDisagreeing = 3;      // neighbours that may disagree
constexpr double kAgreement = 0.7;       // cosine-like agreement of two displacements
constexpr double kConsensusError = 0.7;  // per chain link
constexpr double kLeastConfidence = 0.8;
constexpr int kGradientShift = 3;
// Passes of the threshold iteration; it settles within a few on real images,
// this bounds it on histograms that would make it alternate.
constexpr int kThresholdPasses = 256;

using Points = std::vector<cv::Point2f>;

double length(cv::Point2d v) {
    return std::sqrt(v.dot(v));
}

// The pairs whose displacement agrees with most of their neighbours'.
void consistentPairs(const Points& a, const Points& b, Points& keptA, Points& keptB) {
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        int disagreeing = 0;
        for (size_t j = 1; j <= kNeighbours; ++j) {
            const size_t k = i + j < n ? i + j : j % n;
            const cv::Point2d u = cv::Point2d(a[i]) - cv::Point2d(a[k]);
            const cv::Point2d v = cv::Point2d(b[i]) - cv::Point2d(b[k]);
            const double scale = std::max(length(u), length(v));
            if (scale > 0 && u.dot(v) / (scale * scale) <= kAgreement) ++disagreeing;
        }
        if (disagreeing <= kMostDisagreeing) {
            keptA.push_back(a[i]);
            keptB.push_back(b[i]);
        }
    }
}

}  // namespace

cv::Point2f CZxProcessor::featureAlign(const cv::Mat& currentRegion,
                                       const cv::Mat& referenceRegion) {
    const cv::Point2f failed(kFailedOffset, kFailedOffset);
    if (currentRegion.empty() || referenceRegion.empty()) return failed;
    cv::Mat a8, b8;
    currentRegion.convertTo(a8, CV_8U);
    referenceRegion.convertTo(b8, CV_8U);

    std::vector<cv::KeyPoint> ka, kb;
    cv::FAST(a8, ka, calThreshold(a8), true, cv::FastFeatureDetector::TYPE_9_16);
    cv::FAST(b8, kb, calThreshold(b8), true, cv::FastFeatureDetector::TYPE_9_16);
    if (ka.empty() || kb.empty()) return failed;
    cv::Mat da, db;
    m_orb->compute(a8, ka, da);
    m_orb->compute(b8, kb, db);
    if (ka.empty() || kb.empty() || da.empty() || db.empty()) return failed;

    std::vector<std::vector<cv::DMatch>> nearest;
    m_matcher->knnMatch(da, db, nearest, 2);
    Points pa, pb;
    for (const std::vector<cv::DMatch>& m : nearest) {
        if (m.size() == 2 && m[0].distance / m[1].distance <= kRatio) {
            pa.push_back(ka[static_cast<size_t>(m[0].queryIdx)].pt);
            pb.push_back(kb[static_cast<size_t>(m[0].trainIdx)].pt);
        }
    }
    const double rejected = 1.0 - static_cast<double>(pa.size()) / da.rows;
    const int good = static_cast<int>(pa.size());
    if (good <= m_minMatches) return failed;
    if (good >= m_manyMatches) return chGoodPoint(pa, pb, pa, pb, m_chainMany, rejected);

    Points fa, fb;
    consistentPairs(pa, pb, fa, fb);
    if (static_cast<int>(fa.size()) < m_chainFew) return failed;
    return chGoodPoint(fa, fb, pa, pb, m_chainFew, rejected);
}

int CZxProcessor::calThreshold(const cv::Mat& image8) const {
    const int w = image8.cols - kGradientShift;
    const int h = image8.rows - kGradientShift;
    int level = 0;
    std::vector<float> histogram(256, 0.0f);
    if (w > 0 && h > 0) {
        cv::Mat f;
        image8.convertTo(f, CV_32F);
        const cv::Mat here = f(cv::Rect(0, 0, w, h));
        const cv::Mat right = f(cv::Rect(kGradientShift, 0, w, h));
        const cv::Mat down = f(cv::Rect(0, kGradientShift, w, h));
        const cv::Mat gradient = 0.5 * (cv::abs(here - right) + cv::abs(here - down));
        level = static_cast<int>(std::round(cv::mean(gradient)[0]));
        for (int y = 0; y < gradient.rows; ++y) {
            const auto* row = gradient.ptr<float>(y);
            for (int x = 0; x < gradient.cols; ++x) {
                histogram[static_cast<size_t>(std::min(255, static_cast<int>(row[x])))] += 1.0f;
            }
        }
    }
    // The mean of the two sides' means, until it settles.
    for (int pass = 0; level < m_fastMax && pass < kThresholdPasses; ++pass) {
        float aboveSum = FLT_MIN, aboveCount = FLT_MIN, belowSum = FLT_MIN, belowCount = FLT_MIN;
        for (int i = 0; i < 256; ++i) {
            const float count = histogram[static_cast<size_t>(i)];
            if (i > level) {
                aboveSum += static_cast<float>(i) * count;
                aboveCount += count;
            } else {
                belowSum += static_cast<float>(i) * count;
                belowCount += count;
            }
        }
        const int next =
            static_cast<int>(std::round(0.5f * (aboveSum / aboveCount + belowSum / belowCount)));
        if (next == level) break;
        level = next;
    }
    const int threshold = static_cast<int>(std::round(0.7 * level));
    return std::max(std::min(threshold, m_fastMax), m_fastMin);
}

cv::Point2f CZxProcessor::chGoodPoint(const Points& fa, const Points& fb, const Points& a,
                                      const Points& b, int n, double r) {
    const cv::Point2f failed(kFailedOffset, kFailedOffset);
    const size_t size = fa.size();
    if (size < 2 || a.empty() || n < 1) return failed;
    double bestError = 4294967295.0;
    cv::Point2f candidate = failed;
    for (int trial = 0; trial < m_trials; ++trial) {
        size_t previous = m_rng() % size;
        cv::Point2d sum = cv::Point2d(fb[previous]) - cv::Point2d(fa[previous]);
        double error = 0;
        for (int counted = 1; counted < n;) {
            const size_t k = m_rng() % size;
            // A repeated draw adds nothing: the sum keeps n displacements.
            if (k == previous) continue;
            sum += cv::Point2d(fb[k]) - cv::Point2d(fa[k]);
            // Under a translation the distance between two points is the
            // same in both regions.
            error += std::fabs(std::trunc(length(cv::Point2d(fa[k]) - cv::Point2d(fa[previous])) -
                                          length(cv::Point2d(fb[k]) - cv::Point2d(fb[previous]))));
            previous = k;
            ++counted;
        }
        if (error < bestError) {
            bestError = error;
            candidate = cv::Point2f(static_cast<float>(sum.x / n), static_cast<float>(sum.y / n));
        }
    }
    if (bestError > kConsensusError * n) candidate = failed;

    cv::Point2d mean(0, 0);
    for (size_t i = 0; i < a.size(); ++i) mean += cv::Point2d(b[i]) - cv::Point2d(a[i]);
    mean /= static_cast<double>(a.size());
    const auto deviation = [](double m, double c) {
        const double e = std::fabs(std::trunc(m - c));
        return e >= 1 ? e / (std::fabs(std::trunc(c)) + FLT_MIN) : 0.0;
    };
    const double worst = std::max(deviation(mean.x, candidate.x), deviation(mean.y, candidate.y));
    const double confidence = 0.2 * (1 - r) + 0.8 * (1 - worst);
    return confidence < kLeastConfidence ? failed : candidate;
}

}  // namespace fylmora
