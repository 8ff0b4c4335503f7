// The driver's life and its per-frame step, and the brightness balance.
#include "fylmora/liveedf/edffuser/zxprocess.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "fylmora/liveedf/edffuser/pyrfuser.h"
#include "fylmora/liveedf/edffuser/stackfuser.h"

namespace fylmora {

namespace {

std::unique_ptr<CEdfFuser> makeFuser(int method) {
    switch (method) {
        case EdfMethodPyramidMax:
        case EdfMethodPyramidWeighted:
            return std::make_unique<CPyrFuser>(method);
        case EdfMethodStack:
            return std::make_unique<CStackFuser>();
        default:
            throw std::invalid_argument("CZxProcess: unknown fusion method " +
                                        std::to_string(method));
    }
}

// Sampling step of the brightness sums: about a hundred samples per
// direction, every pixel for frames under 100 pixels.
int balanceStep(int size) {
    return std::max(1, size / 100);
}

// Entry i: i x mean / sum, limited to 255 (64-bit: bright frames overflow int).
cv::Mat scaleTable(int64_t mean, int64_t sum) {
    cv::Mat table(1, 256, CV_8U);
    int64_t acc = 0;
    for (int i = 0; i < 256; ++i, acc += mean) {
        table.at<uchar>(i) = static_cast<uchar>(std::min<int64_t>(255, acc / sum));
    }
    return table;
}

}  // namespace

CZxProcess::CZxProcess(int method) : m_fuser(makeFuser(method)) {}

CZxProcess::~CZxProcess() {
    m_fuser.reset();
    m_reference.release();
}

void CZxProcess::init(const cv::Mat& first) {
    m_fuser->init(first);
    // The fused image of a series of one: the second frame is aligned to it
    // like every later one to theirs.
    m_reference = first.clone();
    m_referenceIsFirst = true;
    m_last = EdfAlignment{};
    m_lastFused = EdfAlignment{};
}

void CZxProcess::process(cv::Mat& in, cv::Mat& out) {
    m_last = EdfAlignment{};
    if (!m_reference.empty()) {
        requireSeriesFrame(in, m_reference.size(), "CZxProcess::process");
        // Balanced against a copy: a frame left out must leave the last
        // fused image as it was. The second frame is fused in its own
        // brightness; only its alignment sees it balanced.
        cv::Mat reference = m_reference.clone();
        cv::Mat balanced = m_referenceIsFirst ? in.clone() : in;
        balanceBrightness(balanced, reference);
        m_last = estimateAlignment(balanced, reference, m_lastFused);
        if (m_last.refined && m_last.confidence < kLeastConfidence) {
            m_last.fused = false;
            m_reference.copyTo(out);
            return;
        }
        resampleOnto(in, m_last);
        m_lastFused = m_last;
    }
    m_fuser->doFuse(in, out);
    m_reference = out.clone();
    m_referenceIsFirst = false;
}

void CZxProcess::balanceBrightness(cv::Mat& in, cv::Mat& ref) const {
    if (in.empty() || ref.empty()) return;
    requireColourFrame(in, "CZxProcess::balanceBrightness");
    requireSeriesFrame(ref, in.size(), "CZxProcess::balanceBrightness");
    const int ys = balanceStep(in.rows);
    const int xs = balanceStep(in.cols);
    int64_t sumIn = 1, sumRef = 1;
    for (int y = 0; y < in.rows - ys; y += ys) {
        const auto* a = in.ptr<cv::Vec3b>(y);
        const auto* b = ref.ptr<cv::Vec3b>(y);
        for (int x = 0; x < in.cols - xs; x += xs) {
            sumIn += a[x][0] + a[x][1] + a[x][2];
            sumRef += b[x][0] + b[x][1] + b[x][2];
        }
    }
    const int64_t mean = (sumIn + sumRef) / 2;
    cv::LUT(in, scaleTable(mean, sumIn), in);
    cv::LUT(ref, scaleTable(mean, sumRef), ref);
}

void CZxProcess::alignment(cv::Mat& in, const cv::Mat& ref) const {
    if (in.empty() || ref.empty()) return;
    resampleOnto(in, estimateAlignment(in, ref));
}

}  // namespace fylmora
