/*
 * Repairs listed pixels in place, one after another in list order. A repaired pixel can therefore
 * feed the mean of a later neighbour, and a listed neighbour counts like any other.
 */
#include "control/defect_list_rgb.h"

#include <algorithm>

#include "isp/frame_pitch.h"

namespace vandrel {

void RepairDefectListRgb(uint8_t* image, int width, int height, uint8_t channels,
                         const uint16_t* list, size_t count) {
    if (!image || !list || width <= 0 || height <= 0 || channels == 0) return;
    const size_t pitch = BytePitch(static_cast<size_t>(width), channels);
    // A fourth sample is left as it is.
    const int colours = std::min<int>(channels, 3);
    for (size_t i = 0; i + 1 < count; i += 2) {
        const int x = list[i], y = list[i + 1];
        // The coordinates are unsigned, so the upper bounds are enough.
        if (x >= width || y >= height) continue;
        const uint8_t* neighbour[4];
        int n = 0;
        auto at = [&](int nx, int ny) {
            return image + ny * pitch + static_cast<size_t>(nx) * channels;
        };
        if (x > 0) neighbour[n++] = at(x - 1, y);
        if (x + 1 < width) neighbour[n++] = at(x + 1, y);
        if (y > 0) neighbour[n++] = at(x, y - 1);
        if (y + 1 < height) neighbour[n++] = at(x, y + 1);
        // A 1 x 1 image has no neighbours to average.
        if (n == 0) continue;
        uint8_t* px = image + y * pitch + static_cast<size_t>(x) * channels;
        for (int c = 0; c < colours; ++c) {
            uint32_t sum = 0;
            for (int k = 0; k < n; ++k) sum += neighbour[k][c];
            // The mean is rounded down: corner neighbours 100 and 103 give 101.
            px[c] = static_cast<uint8_t>(n == 4 ? sum >> 2 : sum / static_cast<uint32_t>(n));
        }
    }
}

}  // namespace vandrel
