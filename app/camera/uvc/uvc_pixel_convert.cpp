#include "camera/uvc/uvc_pixel_convert.h"

namespace {

using RowConversion = void (*)(const uint8_t* __restrict src, uint8_t* __restrict dst, int width);

// One row, a plain loop: the compiler vectorises it for each processor
// generation it is inlined into below.
__attribute__((always_inline)) inline void convertRowBody(const uint8_t* __restrict src,
                                                          uint8_t* __restrict dst, int width) {
    for (int x = 0; x < width; ++x) {
        dst[3 * x + 0] = src[4 * x + 2];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 0];
    }
}

__attribute__((target("avx2"), optimize("O3"))) void convertRowAvx2(const uint8_t* __restrict src,
                                                                    uint8_t* __restrict dst,
                                                                    int width) {
    convertRowBody(src, dst, width);
}

__attribute__((target("ssse3"), optimize("O3"))) void convertRowSsse3(const uint8_t* __restrict src,
                                                                      uint8_t* __restrict dst,
                                                                      int width) {
    convertRowBody(src, dst, width);
}

__attribute__((optimize("O3"))) void convertRowPlain(const uint8_t* __restrict src,
                                                     uint8_t* __restrict dst, int width) {
    convertRowBody(src, dst, width);
}

// Chosen at the first conversion rather than by the loader's indirect
// functions: those resolvers run while the program is relocated, before a
// sanitizer's runtime exists, and an instrumented resolver crashes there.
RowConversion bestRowConversion() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return convertRowAvx2;
    if (__builtin_cpu_supports("ssse3")) return convertRowSsse3;
    return convertRowPlain;
}

void convertRows(RowConversion row, const uint8_t* src, int srcBytesPerRow, int width, int height,
                 uint8_t* dst, int dstBytesPerRow) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y)
        row(src + static_cast<long>(y) * srcBytesPerRow,
            dst + static_cast<long>(y) * dstBytesPerRow, width);
}

}  // namespace

void bgraToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                  int dstBytesPerRow) {
    static const RowConversion row = bestRowConversion();
    convertRows(row, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

std::vector<BgraToRgbVariant> bgraToRgb888Variants() {
    __builtin_cpu_init();
    std::vector<BgraToRgbVariant> variants;
    const auto add = [&variants](const char* name, RowConversion row) {
        variants.push_back({name, [row](const uint8_t* src, int srcBytesPerRow, int width,
                                        int height, uint8_t* dst, int dstBytesPerRow) {
                                convertRows(row, src, srcBytesPerRow, width, height, dst,
                                            dstBytesPerRow);
                            }});
    };
    add("plain", convertRowPlain);
    if (__builtin_cpu_supports("ssse3")) add("ssse3", convertRowSsse3);
    if (__builtin_cpu_supports("avx2")) add("avx2", convertRowAvx2);
    return variants;
}
