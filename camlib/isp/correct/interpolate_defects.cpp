/*
 * Replaces the first byte of flagged two-byte pixels by the mean of the same byte in neighbouring
 * pixels: above and below at odd x, all four sides at even x.
 */
#include "isp/correct/interpolate_defects.h"

#include <cstddef>

namespace vandrel {

void InterpolateDefects(uint32_t count, const DefectRecord* records, uint32_t width,
                        uint32_t height, uint8_t* frame) {
    if (!records || !frame) return;
    const ptrdiff_t row = static_cast<ptrdiff_t>(width) * 2;
    for (uint32_t i = 0; i < count; ++i) {
        const DefectRecord& r = records[i];
        // Rejecting positions below 1 first makes the unsigned casts valid and guarantees left and
        // upper neighbours.
        if (r.flag == 0 || r.x < 1 || r.y < 1) continue;
        const uint32_t x = static_cast<uint32_t>(r.x), y = static_cast<uint32_t>(r.y);
        if (x + 1 >= width || y + 1 >= height) continue;
        uint8_t* p = frame + 2 * (static_cast<size_t>(y) * width + x);
        if (x & 1)
            *p = static_cast<uint8_t>((p[-row] + p[row]) >> 1);
        else
            *p = static_cast<uint8_t>((p[-2] + p[2] + p[-row] + p[row]) >> 2);
    }
}

}  // namespace vandrel
