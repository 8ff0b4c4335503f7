#pragma once
// The fuser of method 2: keeps only the last fused image. For each new frame
// it measures focus per pixel in the frame and in the last fused image (the
// absolute Laplacian summed over the scales of an image pyramid), turns the
// difference of the two measures into a per-pixel weight of the frame whose
// steepness grows with the pixel's texture, smooths that depth map and mixes
// the two images with it. Runs on the calling thread only.
#include <opencv2/core.hpp>

#include "fylmora/liveedf/edffuser/edffuser.h"

namespace fylmora {

class CStackFuser : public CEdfFuser {
  public:
    CStackFuser() = default;
    ~CStackFuser() override;

    // A CV_8UC3 first frame; anything else raises std::invalid_argument.
    void init(const cv::Mat& first) override;
    // A CV_8UC3 frame of the first frame's size; otherwise, or before init,
    // std::invalid_argument.
    void doFuse(const cv::Mat& in, cv::Mat& out) override;

    void multiScaleStack(const cv::Mat& in, const cv::Mat& prev, cv::Mat& out) const;
    // CV_16S focus measure of one 8-bit channel: |Laplacian| of every level
    // of an 8-level pyramid, enlarged to full size and summed (saturating).
    static void multiScaleLapPyr(const cv::Mat& channel, cv::Mat& measure);
    // The texture threshold (at least 1) from the means of an 8 x 8 grid of
    // cells; frames under 8 pixels in either direction use one cell.
    short calThresh(const cv::Mat& measure) const;
    // The CV_32F weight of the frame at every pixel from the two measures and
    // the threshold, before smoothing.
    static cv::Mat depthMap(const cv::Mat& frameMeasure, const cv::Mat& prevMeasure, short thresh);
    // out = in x depth + prev x (1 - depth) per channel, rounded once.
    static void depthMatInterpolate(const cv::Mat& in, const cv::Mat& prev, const cv::Mat& depth,
                                    cv::Mat& out);

    const cv::Mat& previous() const { return m_prev; }

  private:
    cv::Mat m_prev;
};

}  // namespace fylmora
