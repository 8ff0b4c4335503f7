#pragma once
// The fusion methods of extended depth of field and the interface every
// fuser offers to the per-frame driver (CZxProcess).
#include <opencv2/core.hpp>

namespace fylmora {

// Chosen when the engine is made. The underlying type is fixed so that any
// int the caller hands over is a value; the engine refuses all but these.
enum eFylmoraEdfMethod : int {
    EdfMethodPyramidMax = 0,       // the Laplacian coefficient of larger magnitude wins
    EdfMethodPyramidWeighted = 1,  // coefficients mixed by weights from a grey pyramid
    EdfMethodStack = 2,            // multi-scale focus measure and a smoothed depth map
};

// True for the three methods above.
bool isEdfMethod(int method);

// Frames are CV_8UC3 images of the size of the series' first frame.
class CEdfFuser {
  public:
    virtual ~CEdfFuser() = default;
    // Fuses the aligned frame `in` into the running state and writes the
    // fused image (the size and type of the frames) to `out`.
    virtual void doFuse(const cv::Mat& in, cv::Mat& out) = 0;
    // Forgets any running state and starts a series from its first frame.
    virtual void init(const cv::Mat& first) = 0;
};

// What both fusers ask of the frames they take: `what` names the caller in
// the std::invalid_argument raised otherwise.
void requireColourFrame(const cv::Mat& frame, const char* what);
void requireSeriesFrame(const cv::Mat& frame, cv::Size series, const char* what);

}  // namespace fylmora
