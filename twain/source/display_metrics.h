#pragma once
// The screen values the data source's windows are sized by, read once at
// load: the preview's size (two thirds of the primary screen's height, at
// 4:3) and the screen's horizontal resolution, by which sizes given at 96
// dots per inch are scaled.
#include <cstdint>

namespace vandrel::twain {

struct DisplayMetrics {
    int32_t previewWidth = 0;
    int32_t previewHeight = 0;
    int32_t dotsPerInch = 96;
};

inline DisplayMetrics MetricsForScreen(int32_t screenHeight, int32_t dotsPerInch) {
    DisplayMetrics metrics;
    metrics.previewHeight = screenHeight * 2 / 3;
    metrics.previewWidth = metrics.previewHeight * 4 / 3;
    metrics.dotsPerInch = dotsPerInch;
    return metrics;
}

}  // namespace vandrel::twain
