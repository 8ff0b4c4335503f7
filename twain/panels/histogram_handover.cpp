/*
 * Passes histogram sets between two threads through two buffers, with one busy bit per buffer.
 * Delivering sets the bit and taking clears it, both under the same lock as the copy.
 */
#include "twain/panels/histogram_handover.h"

#include <algorithm>

namespace vandrel::twain {
namespace {

void CopyBins(const float* from, HistogramBins& to) {
    std::copy(from, from + to.size(), to.begin());
}

}  // namespace

int HistogramHandOver::Deliver(const float* luma, const float* red, const float* green,
                               const float* blue) {
    std::lock_guard<std::mutex> guard(lock_);
    // Three deliveries without a take return 0, 1, 1; once buffer 0 is taken, the next returns 0.
    const int index = (busy_ & 1u) ? 1 : 0;
    HistogramSet& buffer = buffers_[index];
    CopyBins(luma, buffer.luma);
    CopyBins(red, buffer.red);
    CopyBins(green, buffer.green);
    CopyBins(blue, buffer.blue);
    busy_ |= 1u << index;
    return index;
}

bool HistogramHandOver::Take(int index, HistogramSet& into) {
    if (index != 0 && index != 1) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!(busy_ & (1u << index))) return false;
    into = buffers_[index];
    busy_ &= ~(1u << index);
    return true;
}

}  // namespace vandrel::twain
