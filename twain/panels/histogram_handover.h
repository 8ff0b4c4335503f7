#pragma once
// The hand-over of histograms from the camera's pipeline thread to the
// histogram panel's dialog thread: two buffers, the newest data wins, one
// posted message per delivered histogram, and a small lock so that the
// pipeline never writes a buffer while the dialog thread copies it.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vandrel::twain {

// Luma, red, green, blue: 256 bins each.
using HistogramBins = std::array<float, 256>;
struct HistogramSet {
    HistogramBins luma{}, red{}, green{}, blue{};
};

class HistogramHandOver {
  public:
    // From the pipeline thread: buffer 1 when buffer 0 still waits to be
    // taken (overwriting what buffer 1 held), else buffer 0. The index to
    // post.
    int Deliver(const float* luma, const float* red, const float* green, const float* blue);
    // From the dialog thread, on the posted index: the buffer's data when it
    // holds some not yet taken (an index posted twice gives it once).
    bool Take(int index, HistogramSet& into);

  private:
    std::mutex lock_;
    uint32_t busy_ = 0;  // bit n: buffer n holds data not yet taken
    std::array<HistogramSet, 2> buffers_;
};

}  // namespace vandrel::twain
