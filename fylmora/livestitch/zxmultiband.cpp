/*
 * Splits two images into bands of detail, mixes each band under a mask blurred to the same scale,
 * and adds the bands up again into one image. The public blend checks sizes and types, builds both
 * Laplacian pyramids and the mask's Gaussian pyramid, mixes level by level and rebuilds from the
 * smallest level up. The steps hand their results on through members, so their order is fixed, and
 * the mask pyramid takes its sizes from the left image's levels. Bands are mixed in integers, the
 * residual in floating point.
 */
#include "fylmora/livestitch/zxmultiband.h"

#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace fylmora {

namespace {

// 1/255 as the single-precision value the residual mix scales by.
constexpr double kUnitScale = static_cast<double>(1.0f / 255.0f);

}  // namespace

// The sides are copied where the mask is 255 or 0; only the transition costs
// arithmetic.
void CZxMultiBandBlend::mixLevel(const cv::Mat& left, const cv::Mat& right, const cv::Mat& mask,
                                 cv::Mat& out) {
    CV_Assert(left.type() == CV_16SC3 && right.type() == CV_16SC3 && mask.type() == CV_8UC1);
    CV_Assert(left.size() == right.size() && left.size() == mask.size());
    out = left.clone();
    for (int y = 0; y < out.rows; ++y) {
        const uint8_t* m = mask.ptr<uint8_t>(y);
        const int16_t* r = right.ptr<int16_t>(y);
        int16_t* o = out.ptr<int16_t>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int weight = m[x];
            if (weight == 255) continue;
            int16_t* px = o + 3 * x;
            const int16_t* rx = r + 3 * x;
            if (weight == 0) {
                px[0] = rx[0];
                px[1] = rx[1];
                px[2] = rx[2];
                continue;
            }
            const int inverse = 255 - weight;
            for (int c = 0; c < 3; ++c) {
                // The sum is formed in int, where it cannot overflow. Left 100, right -50 and
                // weight 128 give (12800 - 6350) / 255, cut to 25.
                px[c] = static_cast<int16_t>((px[c] * weight + rx[c] * inverse) / 255);
            }
        }
    }
}

CZxMultiBandBlend::CZxMultiBandBlend(const cv::Mat& left, const cv::Mat& right,
                                     const cv::Mat& blendMask, int levels)
    : m_levels(levels), m_left(left), m_right(right), m_blendMask(blendMask) {}

cv::Mat CZxMultiBandBlend::blend() {
    CV_Assert(m_left.size() == m_right.size());
    CV_Assert(m_left.size() == m_blendMask.size());
    CV_Assert(m_left.type() == CV_8UC3 && m_right.type() == CV_8UC3);
    CV_Assert(m_blendMask.type() == CV_8UC1);
    buildPyr();
    blendLapPyrs();
    return reconstructImgFromLapPyr();
}

void CZxMultiBandBlend::buildPyr() {
    buildLaplacianPyr(m_left, m_leftLapPyr, m_leftHighestLevel);
    buildLaplacianPyr(m_right, m_rightLapPyr, m_rightHighestLevel);
    buildGaussianPyr();
}

void CZxMultiBandBlend::buildLaplacianPyr(const cv::Mat& image, std::vector<cv::Mat>& pyramid,
                                          cv::Mat& highestLevel) {
    pyramid.clear();
    cv::Mat current = image;
    for (int i = 0; i < m_levels; ++i) {
        cv::Mat down, up, level;
        cv::pyrDown(current, down, cv::Size(), cv::BORDER_DEFAULT);
        // The size is passed because halving rounds up: 75 rows shrink to 38, and plain doubling
        // would give 76, which cannot be subtracted from 75.
        cv::pyrUp(down, up, current.size(), cv::BORDER_DEFAULT);
        // Differences can be negative, so the band needs a signed type.
        cv::subtract(current, up, level, cv::noArray(), CV_16S);
        pyramid.push_back(level);
        current = down;
    }
    current.convertTo(highestLevel, CV_16S);
}

void CZxMultiBandBlend::buildGaussianPyr() {
    // The left pyramid must exist by now, as it supplies the sizes below; with no levels it is
    // empty and this raises.
    CV_Assert(m_leftLapPyr.size() > 0);
    m_maskGaussianPyr.clear();
    m_maskGaussianPyr.push_back(m_blendMask);
    cv::Mat current = m_blendMask;
    for (int i = 1; i <= m_levels; ++i) {
        const cv::Size size =
            i < m_levels ? m_leftLapPyr[static_cast<size_t>(i)].size() : m_leftHighestLevel.size();
        cv::Mat down;
        cv::pyrDown(current, down, size, cv::BORDER_DEFAULT);
        m_maskGaussianPyr.push_back(down);
        current = down;
    }
}

void CZxMultiBandBlend::blendLapPyrs() {
    cv::Mat maskTop;
    // The per-element products below need the mask in the same three-channel type as the images.
    cv::cvtColor(m_maskGaussianPyr.back(), maskTop, cv::COLOR_GRAY2BGR);
    maskTop.convertTo(maskTop, CV_32F, kUnitScale);
    m_leftHighestLevel.convertTo(m_leftHighestLevel, CV_32F, kUnitScale);
    m_rightHighestLevel.convertTo(m_rightHighestLevel, CV_32F, kUnitScale);
    const cv::Mat inverse = cv::Scalar::all(1.0) - maskTop;
    cv::Mat mixed = m_leftHighestLevel.mul(maskTop) + m_rightHighestLevel.mul(inverse);
    mixed.convertTo(m_resultHighestLevel, CV_16S, 255.0);

    for (int a = 0; a < m_levels; ++a) {
        const auto i = static_cast<size_t>(a);
        cv::Mat out;
        mixLevel(m_leftLapPyr[i], m_rightLapPyr[i], m_maskGaussianPyr[i], out);
        m_resultLapPyr.push_back(out);
    }
}

cv::Mat CZxMultiBandBlend::reconstructImgFromLapPyr() {
    cv::Mat result = m_resultHighestLevel;
    // Coarse to fine, the reverse of the split: each sum is the base for the next larger level and
    // is enlarged to exactly that level's size.
    for (int a = m_levels - 1; a >= 0; --a) {
        const cv::Mat& level = m_resultLapPyr[static_cast<size_t>(a)];
        cv::Mat up;
        cv::pyrUp(result, up, level.size(), cv::BORDER_DEFAULT);
        // Sums outside 0 to 255 survive in 16 bits, and clamping to 8 bits is left to the caller.
        cv::add(up, level, result);
    }
    return result;
}

}  // namespace fylmora
