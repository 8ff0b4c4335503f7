// Registration of a frame against the reference: the offset from the coarse
// stage, the feature stage and its correlation check (or the template
// fallback), refined below a pixel, the choice among a lattice's steps on a
// periodic reference, and the classification that decides what the engine
// does with it.
//
// A point (x, y) of the current frame shows what (x + dx, y + dy) of the
// reference shows.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fylmora/common/shift_scale_align.h"
#include "fylmora/livestitch/zxprocessor.h"

namespace fylmora {

namespace {

// Acceptance while locked (the last frame was accepted) and after a rejection.
constexpr double kLockedGap = 0.65;
constexpr double kLockedScore = 0.9;
constexpr double kLockedSharpness = 0.07;
constexpr double kUnlockedGap = 0.5;
constexpr double kUnlockedScore = 0.9;
// Confidence.
constexpr double kGoodScore = 0.88;
constexpr double kGoodSharpness = 0.08;
constexpr int kGoodAfterAccepted = 11;
// Loss.
constexpr double kLargeOffsetShare = 0.6;
constexpr double kLostScore = 0.35;
constexpr int kLostAfterFailures = 8;
constexpr double kFailureScore = 0.3;
// The template fallback's second try.
constexpr double kRetryScore = 0.5;
// Background value of the correlation check.
constexpr double kBackgroundWeight = 0.25 * 1.3;

int truncated(double v) {
    return static_cast<int>(std::trunc(v));
}

}  // namespace

eFylmoraStitchQuality CZxProcessor::doRegister(const cv::Mat& current, const cv::Mat& reference,
                                               double& dx, double& dy) {
    double s2 = 0;
    const double s = estimateOffset(current, reference, dx, dy, s2);
    m_observation.score = s;
    m_observation.background = s2;
    m_observation.precise = m_precise;
    return classify(s, s2, dx, dy, current.size());
}

eFylmoraStitchQuality CZxProcessor::classify(double s, double s2, double dx, double dy,
                                             cv::Size frame) {
    const double gap = s - s2;
    const bool accepted =
        m_locked ? (gap > kLockedGap || s > kLockedScore) && m_sharpness > kLockedSharpness
                 : gap > kUnlockedGap && s > kUnlockedScore;
    m_locked = accepted;
    if (accepted) {
        m_curPos = m_refPos + cv::Point2d(dx, dy);
        if (truncated(m_curPos.x - m_refPos.x) == truncated(dx) &&
            truncated(m_curPos.y - m_refPos.y) == truncated(dy)) {
            ++m_okCount;
        }
        const bool confident = (s > kGoodScore && m_precise) || m_okCount >= kGoodAfterAccepted;
        if (confident && m_sharpness > kGoodSharpness) {
            m_okCount = 0;
            m_failCount = 0;
            return StitchQualityGood;
        }
        return StitchQualityWeak;
    }
    const bool large = std::abs(truncated(dx)) > kLargeOffsetShare * frame.width ||
                       std::abs(truncated(dy)) > kLargeOffsetShare * frame.height;
    if ((s > kLostScore && large) || m_failCount > kLostAfterFailures) {
        int mode = m_mode;
        if (mode != 2 && mode != 3 && m_mode.compare_exchange_strong(mode, 2)) {
            doEventCallBack(StitchEventLost);
        }
        return StitchQualityLost;
    }
    if (s < kFailureScore) ++m_failCount;
    return StitchQualityFailed;
}

double CZxProcessor::estimateOffset(const cv::Mat& current, const cv::Mat& reference, double& dx,
                                    double& dy, double& second) {
    double px = 0, py = 0;
    preRegister(current, reduce(reference), px, py);
    const double s = fineOffset(current, reference, px, py, dx, dy, second);
    return resolveLattice(current, reference, s, dx, dy, second);
}

double CZxProcessor::resolveLattice(const cv::Mat& current, const cv::Mat& reference, double s,
                                    double& dx, double& dy, double& second) {
    if (!m_lattice || !m_lattice->lattice().periodic) return s;
    const LatticeChoice choice =
        m_lattice->choose(current, cv::Point2d(dx, dy), predictedOffset(m_observation.sequence));
    m_observation.latticeChoice = choice.outcome;
    if (choice.outcome == LatticeChoice::Undecided) {
        // Held back rather than placed on a guess.
        second = 0;
        return 0;
    }
    // The second peak the template search may have seen is the lattice's:
    // decided now.
    m_precise = true;
    if (choice.outcome == LatticeChoice::Kept) return s;
    dx = choice.offset.x;
    dy = choice.offset.y;
    double correlation = 0;
    // Seeded by the chosen offset itself: a search window may hold more than
    // one lattice step.
    if (subPixelOffset(current, reference, choice.offset, dx, dy, &correlation)) s = correlation;
    return s;
}

double CZxProcessor::fineOffset(const cv::Mat& current, const cv::Mat& reference, double px,
                                double py, double& dx, double& dy, double& second) {
    const int cols = current.cols;
    const int rows = current.rows;
    // Where the region should lie in the reference; cut inside it.
    const double ex = m_scale * px + m_roiPt.x;
    const double ey = m_scale * py + m_roiPt.y;
    double cutX = ex, cutY = ey;
    if (ex + m_roiSize.width > cols) cutX = cols - m_searchSize.width - 1;
    if (ey + m_roiSize.height > rows) cutY = rows - m_searchSize.height - 1;
    const cv::Point cut(std::clamp(truncated(cutX), 0, cols - m_roiSize.width),
                        std::clamp(truncated(cutY), 0, rows - m_roiSize.height));
    const cv::Mat currentRegion = current(cv::Rect(m_roiPt, m_roiSize));
    const cv::Point2f f = featureAlign(currentRegion, reference(cv::Rect(cut, m_roiSize)));

    m_precise = true;
    const bool predictedOutside = ex < 0 || ey < 0 || ex > cols || ey > rows;
    if (!predictedOutside && f.x != kFailedOffset) {
        // Relative to where the reference region was cut, which is the
        // prediction unless it had to be moved inside.
        dx = f.x + (cut.x - m_roiPt.x);
        dy = f.y + (cut.y - m_roiPt.y);
        m_observation.featureOffset = true;
        cv::Point2d peak;
        const double s = correlationCheck(currentRegion, reference, dx, dy, second, peak);
        subPixelOffset(current, reference, peak, dx, dy);
        return s;
    }

    Scores scores = templateMatch(current, reference, dx, dy, m_precise);
    if (scores.first < kRetryScore && m_roiPt2 != cv::Point(0, 0)) {
        m_roiPt = m_roiPt2;
        m_searchPt = m_searchPt2;
        scores = templateMatch(current, reference, dx, dy, m_precise);
    }
    second = scores.second;
    subPixelOffset(current, reference, cv::Point2d(dx, dy), dx, dy);
    return scores.first;
}

bool CZxProcessor::subPixelOffset(const cv::Mat& current, const cv::Mat& reference,
                                  cv::Point2d seed, double& dx, double& dy,
                                  double* correlation) const {
    const cv::Rect region =
        cv::Rect(m_roiPt, m_roiSize) & cv::Rect(cv::Point(0, 0), current.size());
    const ShiftScaleAligner aligner(current, region, cv::Point2d(0, 0), false);
    const AlignOutcome refined = aligner.refine(reference, ShiftScale{seed, 1.0});
    if (!refined.converged) return false;
    dx = refined.mapping.shift.x;
    dy = refined.mapping.shift.y;
    if (correlation) *correlation = refined.correlation;
    return true;
}

double CZxProcessor::correlationCheck(const cv::Mat& currentRegion, const cv::Mat& reference,
                                      double dx, double dy, double& second,
                                      cv::Point2d& peak) const {
    // The region searched within +-margin of the feature offset; the window's
    // corner is clamped at 0 and the window shrinks to the frame, so frames a
    // little larger than the region register too.
    const auto corner = [](double at, int margin, int region, int size) {
        int c = std::max(truncated(at - margin), 0);
        if (c + region + 2 * margin > size) c = size - 2 * margin - region - 1;
        return std::max(c, 0);
    };
    const int x0 = corner(m_roiPt.x + dx, m_margin.width, m_roiSize.width, reference.cols);
    const int y0 = corner(m_roiPt.y + dy, m_margin.height, m_roiSize.height, reference.rows);
    const cv::Rect window(x0, y0,
                          std::min(m_roiSize.width + 2 * m_margin.width, reference.cols - x0),
                          std::min(m_roiSize.height + 2 * m_margin.height, reference.rows - y0));
    cv::Mat response;
    cv::matchTemplate(reference(window), currentRegion, response, cv::TM_CCOEFF_NORMED);
    double s = 0;
    cv::Point at;
    cv::minMaxLoc(response, nullptr, &s, nullptr, &at);
    peak = cv::Point2d(window.x + at.x - m_roiPt.x, window.y + at.y - m_roiPt.y);
    const double k = m_tplSize.width;
    second = kBackgroundWeight * cv::sum(response)[0] / k / k;
    return s;
}

}  // namespace fylmora
