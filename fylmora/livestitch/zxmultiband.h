#pragma once
// Two images of equal size mixed under an 8-bit mask through Laplacian
// pyramids: each band of detail is mixed under a matching blur of the mask, so
// a hard mask edge becomes a transition that widens with the band's scale.
#include <opencv2/core.hpp>

#include <vector>

namespace fylmora {

class CZxMultiBandBlend {
  public:
    // `left` and `right`: CV_8UC3; `blendMask`: CV_8UC1, 255 keeps the left
    // image, 0 takes the right one. All three are shared, not copied.
    // `levels`: bands below the residual, at least 1. One object serves one blend.
    CZxMultiBandBlend(const cv::Mat& left, const cv::Mat& right, const cv::Mat& blendMask,
                      int levels);

    // The blended image, CV_16SC3 of the inputs' size. Mismatched sizes or no
    // band raise cv::Exception.
    cv::Mat blend();

    void buildPyr();

    // One Laplacian level (CV_16SC3) mixed under its mask level (CV_8UC1):
    // left where the mask is 255, right where it is 0, otherwise
    // (left x m + right x (255 - m)) / 255 truncated toward zero.
    static void mixLevel(const cv::Mat& left, const cv::Mat& right, const cv::Mat& mask,
                         cv::Mat& out);

  private:
    void buildLaplacianPyr(const cv::Mat& image, std::vector<cv::Mat>& pyramid,
                           cv::Mat& highestLevel);
    void buildGaussianPyr();
    void blendLapPyrs();
    cv::Mat reconstructImgFromLapPyr();

    int m_levels;
    cv::Mat m_left;
    cv::Mat m_right;
    cv::Mat m_blendMask;
    std::vector<cv::Mat> m_leftLapPyr;
    std::vector<cv::Mat> m_rightLapPyr;
    std::vector<cv::Mat> m_resultLapPyr;
    cv::Mat m_leftHighestLevel;
    cv::Mat m_rightHighestLevel;
    cv::Mat m_resultHighestLevel;
    std::vector<cv::Mat> m_maskGaussianPyr;
};

}  // namespace fylmora
