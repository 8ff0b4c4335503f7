#include "fylmora/livestitch/lattice.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fylmora/common/shift_scale_align.h"

namespace fylmora {

namespace {

// Frames are reduced to about this width.
constexpr int kWorkingWidth = 320;
// Autocorrelation peaks below this are texture, not repeat.
constexpr float kLeastPeak = 0.3f;
// Steps whose peak reaches this share of the highest count as lattice steps.
constexpr double kStepShare = 0.9;
// A second step must leave the first's line by this much (sine of the angle).
constexpr double kLeastAcross = 0.5;
// A choice stands when its comb correlation reaches kLeastComb and beats
// every other candidate by kCombMargin.
constexpr double kLeastComb = 0.3;
constexpr double kCombMargin = 0.2;
// Candidates tried first around the estimate and the prediction, in steps.
constexpr int kNearSteps = 2;
// A candidate needs this share of the current frame inside the reference.
constexpr double kLeastOverlap = 0.25;

double sine(cv::Point2d a, cv::Point2d b) {
    return std::abs(a.x * b.y - a.y * b.x) / (cv::norm(a) * cv::norm(b));
}

struct Peak {
    cv::Point2d step;
    float value;
};

// Local maxima of the autocorrelation away from its centre.
std::vector<Peak> repeatPeaks(const cv::Mat& response) {
    cv::Mat around;
    cv::dilate(response, around, cv::Mat());
    const cv::Point centre(response.cols / 2, response.rows / 2);
    std::vector<Peak> peaks;
    for (int y = 1; y + 1 < response.rows; ++y) {
        const auto* r = response.ptr<float>(y);
        const auto* d = around.ptr<float>(y);
        for (int x = 1; x + 1 < response.cols; ++x) {
            if (std::abs(x - centre.x) <= 1 && std::abs(y - centre.y) <= 1) continue;
            if (r[x] > kLeastPeak && r[x] >= d[x]) {
                peaks.push_back({cv::Point2d(x - centre.x, y - centre.y), r[x]});
            }
        }
    }
    return peaks;
}

}  // namespace

Lattice findLattice(const cv::Mat& grey) {
    Lattice lattice;
    const int window = std::min(grey.cols, grey.rows) * 5 / 6;
    const int side = window / 2;
    if (side < 16) return lattice;
    cv::Mat g;
    grey.convertTo(g, CV_32F);
    const cv::Rect searched((g.cols - window) / 2, (g.rows - window) / 2, window, window);
    const cv::Rect centre((g.cols - side) / 2, (g.rows - side) / 2, side, side);
    cv::Mat response;
    cv::matchTemplate(g(searched), g(centre), response, cv::TM_CCOEFF_NORMED);
    const std::vector<Peak> peaks = repeatPeaks(response);
    for (const Peak& p : peaks) lattice.strength = std::max(lattice.strength, double(p.value));
    lattice.periodic = lattice.strength >= LatticeResolver::kPeriodicStrength;
    if (!lattice.periodic) return lattice;

    const double least = kStepShare * lattice.strength;
    double shortest = HUGE_VAL;
    for (const Peak& p : peaks) {
        if (p.value >= least && cv::norm(p.step) < shortest) {
            shortest = cv::norm(p.step);
            lattice.step = p.step;
        }
    }
    double shortestAcross = HUGE_VAL;
    for (const Peak& p : peaks) {
        if (p.value >= least && sine(p.step, lattice.step) > kLeastAcross &&
            cv::norm(p.step) < shortestAcross) {
            shortestAcross = cv::norm(p.step);
            lattice.across = p.step;
        }
    }
    // The whole-pixel step refined below a pixel: the image against itself.
    const ShiftScaleAligner aligner(g, centre, cv::Point2d(0, 0), false);
    const AlignOutcome refined = aligner.refine(g, ShiftScale{lattice.step, 1.0}, 20, 0.002, 1.5);
    if (refined.converged) lattice.step = refined.mapping.shift;
    return lattice;
}

LatticeResolver::LatticeResolver(const cv::Mat& referenceGrey)
    : m_factor(std::max(1, referenceGrey.cols / kWorkingWidth)) {
    const cv::Mat small = reduced(referenceGrey);
    m_lattice = findLattice(small);
    m_step = m_lattice.step;
    m_across = m_lattice.across;
    m_lattice.step *= m_factor;
    if (m_lattice.across) *m_lattice.across *= m_factor;
    if (m_lattice.periodic) {
        m_referenceComb = combOf(small);
        m_referenceCoarse = halved(m_referenceComb);
    }
}

LatticeResolver::Comb LatticeResolver::halved(const Comb& comb) {
    Comb out;
    cv::resize(comb.image, out.image, cv::Size(comb.image.cols / 2, comb.image.rows / 2), 0, 0,
               cv::INTER_AREA);
    // Only coarse pixels made of defined ones.
    const cv::Point from((comb.valid.x + 1) / 2, (comb.valid.y + 1) / 2);
    const cv::Point to(comb.valid.br().x / 2, comb.valid.br().y / 2);
    out.valid = cv::Rect(from, to) & cv::Rect(cv::Point(0, 0), out.image.size());
    return out;
}

cv::Mat LatticeResolver::reduced(const cv::Mat& grey) const {
    cv::Mat f;
    grey.convertTo(f, CV_32F);
    if (m_factor == 1) return f;
    cv::Mat small;
    cv::resize(f, small, cv::Size(f.cols / m_factor, f.rows / m_factor), 0, 0, cv::INTER_AREA);
    return small;
}

LatticeResolver::Comb LatticeResolver::combOf(const cv::Mat& reducedGrey) const {
    const cv::Rect whole(cv::Point(0, 0), reducedGrey.size());
    const cv::Point reach(static_cast<int>(std::ceil(std::abs(m_step.x))) + 1,
                          static_cast<int>(std::ceil(std::abs(m_step.y))) + 1);
    // Where the step stays inside; outside it the comb is 0 (no evidence).
    const cv::Rect valid = cv::Rect(m_step.x < 0 ? reach.x : 0, m_step.y < 0 ? reach.y : 0,
                                    whole.width - reach.x, whole.height - reach.y) &
                           whole;
    Comb comb{cv::Mat(reducedGrey.size(), CV_32F, cv::Scalar(0)), valid};
    if (!valid.empty()) {
        comb.image(valid) = reducedGrey(valid) - sampleShifted(reducedGrey, valid, m_step);
    }
    return comb;
}

LatticeChoice LatticeResolver::choose(const cv::Mat& currentGrey, cv::Point2d estimate,
                                      std::optional<cv::Point2d> prediction) const {
    LatticeChoice choice;
    choice.offset = estimate;
    if (!m_lattice.periodic) return choice;
    const Comb current = combOf(reduced(currentGrey));
    const cv::Size size = current.image.size();
    const cv::Point2d base = estimate / m_factor;
    const cv::Point2d across = m_across.value_or(cv::Point2d(0, 0));
    const int acrossReach = m_across ? 1 : 0;

    // Comb correlation of the candidate (i, j) steps from the estimate, on
    // combs at `scale` of the working size; nothing when the frames overlap
    // too little there.
    const Comb* currentComb = &current;
    const Comb* referenceComb = &m_referenceComb;
    double scale = 1;
    const auto correlation = [&](int i, int j) -> std::optional<double> {
        const cv::Point2d at = (base + m_step * i + across * j) * scale;
        const cv::Point shift(cvRound(at.x), cvRound(at.y));
        const cv::Rect& region = currentComb->valid;
        const cv::Rect inReference = (region + shift) & referenceComb->valid;
        if (inReference.area() < kLeastOverlap * region.area()) return std::nullopt;
        return correlationOf(currentComb->image(inReference - shift),
                             referenceComb->image(inReference));
    };
    struct Scored {
        int i, j;
        double value;
    };
    std::vector<Scored> scored;
    const auto tryAround = [&](int ci, int cj, int reach) {
        for (int j = cj - reach * acrossReach; j <= cj + reach * acrossReach; ++j) {
            for (int i = ci - reach; i <= ci + reach; ++i) {
                const bool seen = std::any_of(scored.begin(), scored.end(), [&](const Scored& s) {
                    return s.i == i && s.j == j;
                });
                if (seen) continue;
                if (const std::optional<double> c = correlation(i, j)) scored.push_back({i, j, *c});
            }
        }
    };
    // Whether the best candidate stands clearly above the rest.
    const auto decided = [&]() {
        const auto best =
            std::max_element(scored.begin(), scored.end(),
                             [](const Scored& a, const Scored& b) { return a.value < b.value; });
        if (best == scored.end()) return false;
        double second = -1;
        for (const Scored& s : scored) {
            if (&s != &*best) second = std::max(second, s.value);
        }
        choice.best = best->value;
        choice.second = second;
        if (best->value < kLeastComb || best->value - second < kCombMargin) return false;
        choice.offset = estimate + (m_step * best->i + across * best->j) * m_factor;
        choice.outcome = best->i == 0 && best->j == 0 ? LatticeChoice::Kept : LatticeChoice::Moved;
        return true;
    };

    tryAround(0, 0, kNearSteps);
    if (prediction) {
        // The whole steps that bring the estimate nearest to the prediction.
        const cv::Point2d d = *prediction / m_factor - base;
        int pi = 0, pj = 0;
        if (m_across) {
            const cv::Matx22d steps(m_step.x, across.x, m_step.y, across.y);
            const cv::Vec2d ij = steps.inv() * cv::Vec2d(d.x, d.y);
            pi = cvRound(ij[0]);
            pj = cvRound(ij[1]);
        } else {
            pi = cvRound(d.dot(m_step) / m_step.dot(m_step));
        }
        tryAround(pi, pj, kNearSteps);
    }
    if (decided()) return choice;
    // Anywhere the frames overlap enough, on combs of half the size: the
    // specimen under the lattice still decides, at a quarter of the cost.
    const Comb currentCoarse = halved(current);
    currentComb = &currentCoarse;
    referenceComb = &m_referenceCoarse;
    scale = 0.5;
    scored.clear();
    const double shortest = std::min(cv::norm(m_step), m_across ? cv::norm(across) : HUGE_VAL);
    const int reach = static_cast<int>(std::ceil(std::max(size.width, size.height) / shortest));
    tryAround(0, 0, reach);
    if (decided()) return choice;
    choice.outcome = LatticeChoice::Undecided;
    choice.offset = estimate;
    return choice;
}

}  // namespace fylmora
