/*
 * Checks fusion method numbers and frames, turning a wrong frame into a std::invalid_argument
 * whose text starts with the caller's name.
 */
#include "fylmora/liveedf/edffuser/edffuser.h"

#include <stdexcept>
#include <string>

namespace fylmora {

bool isEdfMethod(int method) {
    return method == EdfMethodPyramidMax || method == EdfMethodPyramidWeighted ||
           method == EdfMethodStack;
}

void requireColourFrame(const cv::Mat& frame, const char* what) {
    if (frame.empty() || frame.type() != CV_8UC3) {
        throw std::invalid_argument(std::string(what) + ": frames must be 8-bit with 3 channels");
    }
}

// The format is checked first, so an empty or grey frame is reported as such and not as a size
// mismatch.
void requireSeriesFrame(const cv::Mat& frame, cv::Size series, const char* what) {
    requireColourFrame(frame, what);
    if (frame.size() != series) {
        throw std::invalid_argument(std::string(what) +
                                    ": the frame differs in size from the series' first frame");
    }
}

}  // namespace fylmora
