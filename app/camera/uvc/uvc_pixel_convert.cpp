#include "camera/uvc/uvc_pixel_convert.h"

#include <cstring>

namespace {

// One row each, plain loops: the compiler vectorises them for each processor
// generation below and the best one is chosen when the program loads.
__attribute__((target_clones("avx2", "ssse3", "default"), optimize("O3"))) void bgraRow(
    const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
    for (int x = 0; x < width; ++x) {
        dst[3 * x + 0] = src[4 * x + 2];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 0];
    }
}

__attribute__((target_clones("avx2", "ssse3", "default"), optimize("O3"))) void bgrRow(
    const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
    for (int x = 0; x < width; ++x) {
        dst[3 * x + 0] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x + 0];
    }
}

void rgbRow(const uint8_t* src, uint8_t* dst, int width) {
    std::memcpy(dst, src, static_cast<size_t>(width) * 3);
}

template <class Row>
void convertRows(Row row, const uint8_t* src, int srcBytesPerRow, int width, int height,
                 uint8_t* dst, int dstBytesPerRow) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y)
        row(src + static_cast<long>(y) * srcBytesPerRow,
            dst + static_cast<long>(y) * dstBytesPerRow, width);
}

}  // namespace

void bgraToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                  int dstBytesPerRow) {
    convertRows(bgraRow, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

void rgb24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow) {
    convertRows(rgbRow, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

void bgr24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow) {
    convertRows(bgrRow, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}
