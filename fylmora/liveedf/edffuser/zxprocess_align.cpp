// Alignment of a frame to the reference: the coarse-to-fine search in shift
// and scale, its cost and the resampling.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <limits>
#include <vector>

#include "fylmora/liveedf/edffuser/zxprocess.h"

namespace fylmora {

namespace {

constexpr int kSmallestLevel = 33;   // pyramid levels stop above this size
constexpr float kScaleReach = 0.1f;  // a pass searches s +- this
constexpr float kScaleLow = 0.9f;    // and never leaves (0.9, 1.1)
constexpr float kScaleHigh = 1.1f;
constexpr float kFinestScaleStep = 0.01f;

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

}  // namespace

void CZxProcess::calTransParams(const cv::Mat& in, const cv::Mat& ref, int& dx, int& dy,
                                float& s) const {
    requireColourFrame(in, "CZxProcess::calTransParams");
    requireSeriesFrame(ref, in.size(), "CZxProcess::calTransParams");
    std::vector<cv::Mat> inLevels, refLevels;
    greyPyramids(in, ref, inLevels, refLevels);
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
