/*
 * Blends every new frame with the result so far, pixel by pixel, in favour of the sharper one.
 * doFuse passes both images to multiScaleStack, which measures their channels, derives a
 * threshold, builds and blurs a weight map and mixes by it. The only state between calls is
 * m_prev, set by init and replaced by each doFuse, so init must come first.
 */
#include "fylmora/liveedf/edffuser/stackfuser.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace fylmora {

namespace {

constexpr int kTopLevel = 7;  // pyramid levels 0..7
constexpr int kGrid = 8;      // cells of the texture threshold per direction

// The weight's steepness for q = 2 x measure / threshold: 0.1, q cubed, 81.
float steepness(int q) {
    // The caller's integer division leaves four outcomes for q from 0 up: 0.1 for 0, 1 for 1, 8
    // for 2 and 81 from 3 on.
    const auto v = static_cast<float>(q);
    if (v <= 0.5f) return 0.1f;
    if (v < 3.0f) return v * v * v;
    return 81.0f;
}

}  // namespace

CStackFuser::~CStackFuser() {
    m_prev.release();
}

void CStackFuser::init(const cv::Mat& first) {
    requireColourFrame(first, "CStackFuser::init");
    m_prev = first.clone();
}

void CStackFuser::doFuse(const cv::Mat& in, cv::Mat& out) {
    if (m_prev.empty()) {
        throw std::invalid_argument("CStackFuser::doFuse: init has not started a series");
    }
    requireSeriesFrame(in, m_prev.size(), "CStackFuser::doFuse");
    multiScaleStack(in, m_prev, out);
    // The next frame competes with this result, not with the frame just taken; the copy keeps it
    // apart from the caller's buffer.
    m_prev = out.clone();
}

void CStackFuser::multiScaleStack(const cv::Mat& in, const cv::Mat& prev, cv::Mat& out) const {
    std::vector<cv::Mat> a, b;
    cv::split(in, a);
    cv::split(prev, b);
    cv::Mat fa = cv::Mat::zeros(in.size(), CV_16S);
    cv::Mat fb = cv::Mat::zeros(prev.size(), CV_16S);
    for (size_t c = 0; c < a.size(); ++c) {
        cv::Mat measure;
        multiScaleLapPyr(a[c], measure);
        // The strongest channel decides, so an edge visible in one colour counts in full.
        fa = cv::max(measure, fa);
        multiScaleLapPyr(b.at(c), measure);
        fb = cv::max(measure, fb);
    }
    cv::Mat depth = depthMap(fa, fb, calThresh(fa));
    // Softens jumps between neighbouring weights; the kernel sums to 1, so they stay within 0..1.
    cv::GaussianBlur(depth, depth, cv::Size(3, 3), 1.0, 1.0, cv::BORDER_REFLECT_101);
    depthMatInterpolate(in, prev, depth, out);
}

void CStackFuser::multiScaleLapPyr(const cv::Mat& channel, cv::Mat& measure) {
    std::vector<cv::Mat> levels;
    cv::buildPyramid(channel, levels, kTopLevel, cv::BORDER_REFLECT_101);
    cv::Mat sum = cv::Mat::zeros(levels[kTopLevel].size(), CV_16S);
    for (int k = kTopLevel; k >= 0; --k) {
        cv::Mat lap;
        // Signed output keeps negative responses. An 8-bit level gives at most 4 x 255 = 1020 in
        // magnitude, so eight levels sum to at most 8160 and fit a short.
        cv::Laplacian(levels[k], lap, CV_16S, 1, 1, 0, cv::BORDER_REFLECT_101);
        if (sum.size() != levels[k].size()) {
            cv::Mat enlarged;
            cv::resize(sum, enlarged, levels[k].size(), 0, 0, cv::INTER_LINEAR);
            sum = enlarged;
        }
        sum = sum + cv::abs(lap);
    }
    measure = sum;
}

short CStackFuser::calThresh(const cv::Mat& measure) const {
    // Frames under one pixel per cell are one cell.
    const bool tiny = measure.cols < kGrid || measure.rows < kGrid;
    const int cells = tiny ? 1 : kGrid;
    // The remainder is not measured: 100 columns give cells 12 wide and leave out the last 4
    // columns.
    const int w = tiny ? measure.cols : measure.cols / kGrid;
    const int h = tiny ? measure.rows : measure.rows / kGrid;
    cv::Mat grid(cells, cells, CV_16S);
    for (int e = 0; e < cells; ++e) {
        for (int i = 0; i < cells; ++i) {
            const double mean = cv::mean(measure(cv::Rect(i * w, e * h, w, h)))[0];
            grid.at<short>(e, i) = static_cast<short>(mean);
        }
    }
    double lowest = 0, highest = 0;
    cv::minMaxIdx(grid, &lowest, &highest);
    // A flat cell counts as 1 to keep the ratio finite. Means from 0 to 50 then give 50 / 10 = 5;
    // means from 20 to 80 give the lowest, 20.
    if (lowest < DBL_MIN) lowest = 1;
    const double thresh = highest / lowest > 10 ? highest / 10 : lowest;
    const auto t = static_cast<short>(thresh);
    return t == 0 ? short{1} : t;
}

cv::Mat CStackFuser::depthMap(const cv::Mat& frameMeasure, const cv::Mat& prevMeasure,
                              short thresh) {
    CV_Assert(frameMeasure.type() == CV_16S && prevMeasure.type() == CV_16S &&
              frameMeasure.size() == prevMeasure.size() && thresh > 0);
    cv::Mat depth(frameMeasure.size(), CV_32F);
    for (int y = 0; y < depth.rows; ++y) {
        const auto* fa = frameMeasure.ptr<short>(y);
        const auto* fb = prevMeasure.ptr<short>(y);
        auto* d = depth.ptr<float>(y);
        for (int x = 0; x < depth.cols; ++x) {
            const int larger = std::max(fa[x], fb[x]);
            const float w = steepness(2 * larger / thresh);
            const auto diff = static_cast<float>(cv::saturate_cast<short>(fb[x] - fa[x]));
            // A negative diff means the frame is sharper. At threshold 20, measures 30 (frame) and
            // 28 give q = 3 and a weight near 1, while 5 and 3 give q = 0 and about 0.55. Equal
            // measures give 0.5.
            d[x] = static_cast<float>(1.0 / (std::exp(static_cast<double>(diff * w)) + 1.0));
        }
    }
    return depth;
}

void CStackFuser::depthMatInterpolate(const cv::Mat& in, const cv::Mat& prev, const cv::Mat& depth,
                                      cv::Mat& out) {
    CV_Assert(in.type() == CV_8UC3 && prev.type() == CV_8UC3 && depth.type() == CV_32F &&
              in.size() == prev.size() && in.size() == depth.size());
    out.create(in.size(), CV_8UC3);
    for (int y = 0; y < in.rows; ++y) {
        const auto* a = in.ptr<cv::Vec3b>(y);
        const auto* b = prev.ptr<cv::Vec3b>(y);
        const auto* d = depth.ptr<float>(y);
        auto* o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < in.cols; ++x) {
            // Both shares add up to 1, so the mix stays between the two source values.
            const float keep = 1.0f - d[x];
            for (int k = 0; k < 3; ++k) {
                // One rounding of the whole mix: two halves of 101 give 101.
                o[x][k] = cv::saturate_cast<uchar>(static_cast<float>(a[x][k]) * d[x] +
                                                   static_cast<float>(b[x][k]) * keep);
            }
        }
    }
}

}  // namespace fylmora
