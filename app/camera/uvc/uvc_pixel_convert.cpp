/*
 * Converts frames row by row into packed R, G, B. Each public function picks a row conversion and
 * hands it to convertRows, which checks the arguments and steps through both buffers by their own
 * row lengths. The blue-first formats share one loop, compiled for AVX2, SSSE3 and the baseline;
 * the best form the processor supports is picked once per source format and kept.
 */
#include "camera/uvc/uvc_pixel_convert.h"

#include <cstring>

namespace {

using RowConversion = void (*)(const uint8_t* __restrict src, uint8_t* __restrict dst, int width);

// One row, a plain loop over `srcBytes`-byte pixels whose blue comes first:
// the compiler vectorises it for each processor generation it is inlined
// into below.
template <int srcBytes>
__attribute__((always_inline)) inline void swapRowBody(const uint8_t* __restrict src,
                                                       uint8_t* __restrict dst, int width) {
    for (int x = 0; x < width; ++x) {
        // With 4-byte pixels, x = 1 fills dst[3], dst[4], dst[5] from src[6], src[5], src[4];
        // src[7], the fourth byte, is dropped.
        dst[3 * x + 0] = src[srcBytes * x + 2];
        dst[3 * x + 1] = src[srcBytes * x + 1];
        dst[3 * x + 2] = src[srcBytes * x + 0];
    }
}

// May be called only after a check for AVX2, as its instructions are illegal on a processor
// without it. The shared body is inlined here so that it is compiled for this target.
template <int srcBytes>
__attribute__((target("avx2"), optimize("O3"))) void swapRowAvx2(const uint8_t* __restrict src,
                                                                 uint8_t* __restrict dst,
                                                                 int width) {
    swapRowBody<srcBytes>(src, dst, width);
}

template <int srcBytes>
__attribute__((target("ssse3"), optimize("O3"))) void swapRowSsse3(const uint8_t* __restrict src,
                                                                   uint8_t* __restrict dst,
                                                                   int width) {
    swapRowBody<srcBytes>(src, dst, width);
}

template <int srcBytes>
__attribute__((optimize("O3"))) void swapRowPlain(const uint8_t* __restrict src,
                                                  uint8_t* __restrict dst, int width) {
    swapRowBody<srcBytes>(src, dst, width);
}

// Chosen at the first conversion rather than by the loader's indirect
// functions: those resolvers run while the program is relocated, before a
// sanitizer's runtime exists, and an instrumented resolver crashes there.
template <int srcBytes>
RowConversion bestSwapRow() {
    __builtin_cpu_init();
    // Tested from the newest down, because a processor with AVX2 reports SSSE3 as well.
    if (__builtin_cpu_supports("avx2")) return swapRowAvx2<srcBytes>;
    if (__builtin_cpu_supports("ssse3")) return swapRowSsse3<srcBytes>;
    return swapRowPlain<srcBytes>;
}

// Source and destination have the same byte order, so a row is a plain copy of 3 x width bytes,
// without the source's padding.
void rgbRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int width) {
    std::memcpy(dst, src, static_cast<size_t>(width) * 3);
}

// Does nothing on a null buffer or an empty size. Row lengths are in bytes and may exceed the
// pixels: a 10-pixel BGRA row with a length of 64 uses 40 bytes and skips 24.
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
    // A function-local static is initialised once, even when threads make the first call together.
    static const RowConversion row = bestSwapRow<4>();
    convertRows(row, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

void rgb24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow) {
    convertRows(rgbRow, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

void bgr24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow) {
    static const RowConversion row = bestSwapRow<3>();
    convertRows(row, src, srcBytesPerRow, width, height, dst, dstBytesPerRow);
}

std::vector<BgraToRgbVariant> bgraToRgb888Variants() {
    __builtin_cpu_init();
    std::vector<BgraToRgbVariant> variants;
    // The row function is captured by value, because the stored callable outlives this call.
    const auto add = [&variants](const char* name, RowConversion row) {
        variants.push_back({name, [row](const uint8_t* src, int srcBytesPerRow, int width,
                                        int height, uint8_t* dst, int dstBytesPerRow) {
                                convertRows(row, src, srcBytesPerRow, width, height, dst,
                                            dstBytesPerRow);
                            }});
    };
    add("plain", swapRowPlain<4>);
    // Forms the processor cannot run are left out, since calling one would stop the program.
    if (__builtin_cpu_supports("ssse3")) add("ssse3", swapRowSsse3<4>);
    if (__builtin_cpu_supports("avx2")) add("avx2", swapRowAvx2<4>);
    return variants;
}
