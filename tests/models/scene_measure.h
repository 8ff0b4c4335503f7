#pragma once
// Measures of frames of the simulated cameras that show the scene: their
// mean level, and how well a region's frame matches the whole frame at the
// region's place (8-bit pixels, rows unpadded).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "usb/cam.h"

namespace vandrel::test {

// The mean of the first `pixels` bytes (all of them when 0).
inline double MeanLevel(const std::vector<uint8_t>& frame, size_t pixels = 0) {
    const size_t n = pixels ? pixels : frame.size();
    return std::accumulate(frame.begin(), frame.begin() + static_cast<long>(n), 0.0) /
           static_cast<double>(n);
}

// Mean absolute difference of the region's frame and the whole frame's
// pixels at the region's place shifted by dx columns.
inline double RegionDifference(const std::vector<uint8_t>& full, uint32_t width,
                               const std::vector<uint8_t>& region, const DeviceRect& r, int dx) {
    double sum = 0;
    const auto w = static_cast<uint32_t>(r.Width()), h = static_cast<uint32_t>(r.Height());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            sum +=
                std::abs(int{region[y * w + x]} - int{full[(r.top + y) * width + r.left + dx + x]});
    return sum / (w * h);
}

}  // namespace vandrel::test
