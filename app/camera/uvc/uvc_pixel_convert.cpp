#include "camera/uvc/uvc_pixel_convert.h"

namespace {

// One row, a plain loop: the compiler vectorises it for each processor
// generation below and the best one is chosen when the program loads.
__attribute__((target_clones("avx2", "ssse3", "default"), optimize("O3"))) void convertRow(
    const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
    for (int x = 0; x < width; ++x) {
        dst[3 * x + 0] = src[4 * x + 2];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 0];
    }
}

}  // namespace

void bgraToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                  int dstBytesPerRow) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y)
        convertRow(src + static_cast<long>(y) * srcBytesPerRow,
                   dst + static_cast<long>(y) * dstBytesPerRow, width);
}
