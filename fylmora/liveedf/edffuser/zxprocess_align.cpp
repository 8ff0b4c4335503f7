// Alignment of a frame to the reference: the coarse-to-fine search in shift
// and scale, its cost and the resampling.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <limits>
#include <vector>

#include "fylmora/common/shift_scale_align.h"
#include "fylmora/liveedf/edffuser/zxprocess.h"

namespace fylmora {

namespace {

constexpr int kSmallestLevel = 33;   // pyramid levels stop above this size
constexpr float kScaleReach = 0.1f;  // a pass searches s +- this
constexpr float kScaleLow = 0.9f;    // and never leaves (0.9, 1.1)
constexpr float kScaleHigh = 1.1f;
constexpr float kFinestScaleStep = 0.01f;

// The refinement: grey images of the coarsest pyramid level at least
// kRefineWidth wide, smoothed by kRefineSmoothing, the
// outer sixteenth of each side left out (where drift brings in what the
// other image lacks), steps until they move no point by kRefineTolerance.
constexpr int kRefineWidth = 300;
constexpr double kRefineSmoothing = 0.5;
constexpr int kRefineBorderShare = 16;
constexpr int kRefineIterations = 30;
constexpr double kRefineTolerance = 0.01;
constexpr double kRefineReach = 6.0;
// Images flatter than this (grey levels of spread after smoothing) leave
// nothing to judge a frame by: it keeps the whole-pixel estimate.
constexpr double kRefineContrast = 2.0;
// The confidence compares the aligned pair smoothed by a Gaussian of this
// share of the level's width: slices of one focus series differ in their
// fine detail (what each has in focus) but not in the coarse picture, which
// another scene or a misplaced frame does not share.
constexpr int kConfidenceWidthShare = 64;

// Neighbours of the translation, in the order they are tried.
constexpr int kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};

// Sampling step of the cost: every 2 pixels below 300, else a hundredth.
int costStep(int size) {
    return size < 300 ? 2 : size / 100;
}

// ((v - shift) - centre) x s + centre in single precision, truncated toward zero.
int mapped(int v, int shift, int centre, float s) {
    return static_cast<int>(static_cast<float>(v - shift - centre) * s +
                            static_cast<float>(centre));
}

// Grey pyramids of both images, levels appended while the reference's next
// level keeps at least kSmallestLevel columns and rows.
void greyPyramids(const cv::Mat& in, const cv::Mat& ref, std::vector<cv::Mat>& inLevels,
                  std::vector<cv::Mat>& refLevels) {
    cv::Mat inGrey, refGrey;
    cv::cvtColor(in, inGrey, cv::COLOR_RGB2GRAY);
    cv::cvtColor(ref, refGrey, cv::COLOR_RGB2GRAY);
    inLevels = {inGrey};
    refLevels = {refGrey};
    for (;;) {
        cv::Mat refDown, inDown;
        cv::pyrDown(refLevels.back(), refDown, cv::Size(), cv::BORDER_REFLECT_101);
        if (refDown.cols < kSmallestLevel || refDown.rows < kSmallestLevel) break;
        cv::pyrDown(inLevels.back(), inDown, cv::Size(), cv::BORDER_REFLECT_101);
        refLevels.push_back(refDown);
        inLevels.push_back(inDown);
    }
}

// One scale sweep from s in `direction` (+1 or -1) up to `limit`, exclusive:
// a strictly lower cost moves the best scale. Returns whether it moved.
bool sweepScale(const cv::Mat& a, const cv::Mat& b, int dx, int dy, float& s, double& u, float step,
                int direction, float limit) {
    float best = s;
    bool improved = false;
    const float from = s;
    for (int k = 0;; ++k) {
        const float t = from + static_cast<float>(direction * k) * step;
        if (direction > 0 ? !(t < limit) : !(t > limit)) break;
        const double cost = CZxProcess::calcL1Norm(a, b, dx, dy, t);
        if (cost < u) {
            best = t;
            improved = true;
        }
        u = std::min(u, cost);
    }
    s = best;
    return improved;
}

// One pass on a level: scales up, scales down, then the eight neighbours of
// the translation. Returns whether anything became better.
bool searchPass(const cv::Mat& a, const cv::Mat& b, int& dx, int& dy, float& s) {
    double u = CZxProcess::calcL1Norm(a, b, dx, dy, s);
    const float step = std::max(1.0f / static_cast<float>(a.cols), kFinestScaleStep);
    bool improved = sweepScale(a, b, dx, dy, s, u, step, +1, std::min(s + kScaleReach, kScaleHigh));
    improved |= sweepScale(a, b, dx, dy, s, u, step, -1, std::max(s - kScaleReach, kScaleLow));
    const int m = dx, h = dy;
    for (const auto& n : kNeighbours) {
        const double cost = CZxProcess::calcL1Norm(a, b, m + n[0], h + n[1], s);
        if (cost < u) {
            dx = m + n[0];
            dy = h + n[1];
            improved = true;
        }
        u = std::min(u, cost);
    }
    return improved;
}

// The whole-pixel search over the levels, from the coarsest down.
void searchLevels(const std::vector<cv::Mat>& inLevels, const std::vector<cv::Mat>& refLevels,
                  int& dx, int& dy, float& s) {
    // Every accepted candidate lowers the cost, which takes finitely many
    // values, so the passes on a level end.
    for (int j = static_cast<int>(refLevels.size()) - 1; j >= 0; --j) {
        while (searchPass(refLevels[j], inLevels[j], dx, dy, s)) {
        }
        if (j > 0) {
            dx *= 2;
            dy *= 2;
        }
    }
}

// The correlation of the reference's area with the frame mapped onto it,
// both seen coarsely.
double coarseCorrelation(const cv::Mat& reference, const cv::Mat& frame, cv::Rect area,
                         cv::Point2d centre, const ShiftScale& mapping) {
    cv::Mat warped, coarseFrame, coarseReference;
    sampleMapped(frame, area, centre, mapping, warped);
    const double sigma = static_cast<double>(reference.cols) / kConfidenceWidthShare;
    cv::GaussianBlur(warped, coarseFrame, cv::Size(), sigma);
    cv::GaussianBlur(reference(area), coarseReference, cv::Size(), sigma);
    return correlationOf(coarseFrame, coarseReference);
}

// Two seeds closer than this (pixels at the refinement's level, over the
// frame's half-width for the scale) refine to one mapping: one is enough.
constexpr double kSameSeed = 0.25;

// The refinement from each seed on a level of the pyramid; the mapping that
// matches best (by the confidence) is kept. The seeds: the whole-pixel
// search's estimate and the mapping of the last fused frame. A search that
// lost its way (its cost prefers sharp detail over sharp detail elsewhere,
// as the lines of a grid give it) is outdone by the stage's slow creep.
EdfAlignment refined(const std::vector<cv::Mat>& inLevels, const std::vector<cv::Mat>& refLevels,
                     cv::Size frameSize, int dx, int dy, float s, const EdfAlignment& previous) {
    EdfAlignment a{true, double(dx), double(dy), double(s)};
    // The coarsest level still kRefineWidth wide: positions below a pixel
    // there are well within a pixel of the frame, at a fraction of the cost.
    size_t level = 0;
    while (level + 1 < refLevels.size() && refLevels[level + 1].cols >= kRefineWidth) ++level;
    const double factor = static_cast<double>(1 << level);
    const auto smoothed = [](const cv::Mat& grey) {
        cv::Mat f, out;
        grey.convertTo(f, CV_32F);
        cv::GaussianBlur(f, out, cv::Size(), kRefineSmoothing);
        return out;
    };
    const cv::Mat reference = smoothed(refLevels[level]);
    const cv::Mat frame = smoothed(inLevels[level]);
    // The centre, like every position, scales with the level.
    const cv::Point2d centre(frameSize.width / 2 / factor, frameSize.height / 2 / factor);
    const cv::Rect area(reference.cols / kRefineBorderShare, reference.rows / kRefineBorderShare,
                        reference.cols - 2 * (reference.cols / kRefineBorderShare),
                        reference.rows - 2 * (reference.rows / kRefineBorderShare));
    // The reference at q shows what the frame shows at c + (q - c) / s + d.
    const ShiftScaleAligner aligner(reference, area, centre, true, kRefineContrast);
    const auto seedOf = [factor](double x, double y, double scale) {
        return ShiftScale{cv::Point2d(x, y) / factor, 1.0 / scale};
    };
    std::vector<ShiftScale> seeds{seedOf(dx, dy, s)};
    const ShiftScale last = seedOf(previous.dx, previous.dy, previous.s);
    const double halfWidth = reference.cols / 2.0;
    if (cv::norm(last.shift - seeds[0].shift) + std::abs(last.scale - seeds[0].scale) * halfWidth >
        kSameSeed) {
        seeds.push_back(last);
    }
    for (const ShiftScale& seed : seeds) {
        const AlignOutcome outcome =
            aligner.refine(frame, seed, kRefineIterations, kRefineTolerance, kRefineReach);
        if (!outcome.compared) continue;  // too small or flat to judge from here
        const bool first = !a.refined;
        a.refined = true;
        if (outcome.correlation <= 0 || outcome.mapping.scale <= 0) continue;
        const double confidence =
            coarseCorrelation(reference, frame, area, centre, outcome.mapping);
        if (!first && confidence <= a.confidence) continue;
        a.dx = factor * outcome.mapping.shift.x;
        a.dy = factor * outcome.mapping.shift.y;
        a.s = 1.0 / outcome.mapping.scale;
        a.confidence = confidence;
    }
    return a;
}

}  // namespace

void CZxProcess::calTransParams(const cv::Mat& in, const cv::Mat& ref, int& dx, int& dy,
                                float& s) const {
    requireColourFrame(in, "CZxProcess::calTransParams");
    requireSeriesFrame(ref, in.size(), "CZxProcess::calTransParams");
    std::vector<cv::Mat> inLevels, refLevels;
    greyPyramids(in, ref, inLevels, refLevels);
    searchLevels(inLevels, refLevels, dx, dy, s);
}

EdfAlignment CZxProcess::estimateAlignment(const cv::Mat& in, const cv::Mat& ref,
                                           const EdfAlignment& previous) const {
    requireColourFrame(in, "CZxProcess::estimateAlignment");
    requireSeriesFrame(ref, in.size(), "CZxProcess::estimateAlignment");
    std::vector<cv::Mat> inLevels, refLevels;
    greyPyramids(in, ref, inLevels, refLevels);
    int dx = 0, dy = 0;
    float s = 1.0f;
    searchLevels(inLevels, refLevels, dx, dy, s);
    return refined(inLevels, refLevels, in.size(), dx, dy, s, previous);
}

void CZxProcess::resampleOnto(cv::Mat& img, const EdfAlignment& a) {
    CV_Assert(img.type() == CV_8UC3 && a.s > 0);
    if (!a.refined) {
        // The whole-pixel estimate, resampled as the search sees it.
        transImg(img, -static_cast<int>(a.dx), -static_cast<int>(a.dy),
                 1.0f / static_cast<float>(a.s));
        return;
    }
    const cv::Mat src = img.clone();
    const double cx = img.cols / 2, cy = img.rows / 2;
    const double k = 1.0 / a.s;
    const cv::Matx23d toSource(k, 0, cx - k * cx + a.dx, 0, k, cy - k * cy + a.dy);
    cv::warpAffine(src, img, toSource, img.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_TRANSPARENT);
}

double CZxProcess::calcL1Norm(const cv::Mat& a, const cv::Mat& b, int dx, int dy, float s) {
    CV_Assert(a.type() == CV_8UC1 && b.type() == CV_8UC1 && a.size() == b.size());
    const int xs = costStep(a.cols);
    const int ys = costStep(a.rows);
    const int cx = a.cols / 2;
    const int cy = a.rows / 2;
    int64_t sum = 0;
    int64_t inside = 0;
    int64_t sampled = 0;
    int perRow = 0;
    for (int x = 0; x < a.cols - xs; x += xs) ++perRow;
    for (int y = 0; y < a.rows - ys; y += ys) {
        sampled += perRow;
        const int ya = mapped(y, dy, cy, s);
        if (ya < 0 || ya >= a.rows) continue;
        const uchar* ra = a.ptr<uchar>(ya);
        const uchar* rb = b.ptr<uchar>(y);
        for (int x = 0; x < a.cols - xs; x += xs) {
            const int xa = mapped(x, dx, cx, s);
            if (xa < 0 || xa >= a.cols) continue;
            const int d = rb[x] - ra[xa];
            sum += d * d;
            ++inside;
        }
    }
    if (sampled == 0) return 0;
    // A candidate that pushes most samples out cannot look cheap by it.
    if (static_cast<double>(inside) < kMinOverlap * static_cast<double>(sampled)) {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(sum) / static_cast<double>(inside);
}

void CZxProcess::transImg(cv::Mat& img, int dx, int dy, float s) {
    CV_Assert(img.type() == CV_8UC3);
    const cv::Mat src = img.clone();
    const int cx = img.cols / 2;
    const int cy = img.rows / 2;
    std::vector<int> columns(static_cast<size_t>(img.cols));
    for (int j = 0; j < img.cols; ++j) columns[j] = mapped(j, dx, cx, s);
    for (int i = 0; i < img.rows; ++i) {
        const int r = mapped(i, dy, cy, s);
        if (r < 0 || r >= img.rows) continue;
        const auto* from = src.ptr<cv::Vec3b>(r);
        auto* to = img.ptr<cv::Vec3b>(i);
        for (int j = 0; j < img.cols; ++j) {
            const int c = columns[j];
            if (c >= 0 && c < img.cols) to[j] = from[c];
        }
    }
}

}  // namespace fylmora
