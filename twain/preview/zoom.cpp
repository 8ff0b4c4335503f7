/*
 * Does the preview's zoom arithmetic in integers: rounded division, limits, wheel steps and
 * fitting. Products are widened to 64 bits before they are compared or divided, and ratios are
 * compared by cross-multiplying, so no rounding can tip a comparison.
 */
#include "twain/preview/zoom.h"

#include <algorithm>
#include <cstdlib>

namespace vandrel::twain {

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = int64_t{a} * b;
    // Half the divisor is added to the magnitude, so halves round away from zero: 7 / 2 gives 4
    // and -7 / 2 gives -4.
    const int64_t half = std::abs(int64_t{c}) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t q = (std::abs(product) + half) / std::abs(int64_t{c});
    return static_cast<int>(negative ? -q : q);
}

std::optional<Zoom> LimitedZoom(int n, int d) {
    if (n <= 0 || d <= 0) return std::nullopt;
    const int64_t tenD = int64_t{d} * 10, tenN = int64_t{n} * 10;
    Zoom zoom;
    // Too large a ratio loses numerator and too small a one loses denominator: 3000/100 becomes
    // 1000/100, and 5/100 becomes 5/50.
    zoom.numerator = static_cast<int>(std::min<int64_t>(n, tenD));
    zoom.denominator = (n <= tenD && tenN < d) ? static_cast<int>(tenN) : d;
    return zoom;
}

std::optional<int> WheelZoomStep(Zoom current, int delta) {
    if (delta == 0) return std::nullopt;
    // Compared as ratios: step × den against num × 100.
    const int64_t scaled = int64_t{current.numerator} * 100;
    if (delta > 0) {
        // The comparison is strict, so a zoom already on a step moves on: 100 goes to 150, while
        // 90 goes to 100.
        for (int step : kZoomSteps)
            if (int64_t{step} * current.denominator > scaled) return step;
        return std::nullopt;
    }
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (int64_t{*it} * current.denominator < scaled) return *it;
    return std::nullopt;
}

ClientArea AreaWithoutBars(ClientArea client, bool horizontalBar, bool verticalBar,
                           ScrollBarThickness bars) {
    if (horizontalBar) client.height += bars.horizontalBarHeight;
    if (verticalBar) client.width += bars.verticalBarWidth;
    return client;
}

std::optional<int> FitPercent(ClientArea area, uint32_t imageWidth, uint32_t imageHeight) {
    if (imageWidth == 0 || imageHeight == 0) return std::nullopt;
    // Cutting the fraction keeps the image inside: 3000 × 2000 in 1000 × 700 gives 35 and 33, so
    // 33. A huge image can give 0, which LimitedZoom refuses.
    const int64_t byHeight = int64_t{area.height} * 100 / imageHeight;
    const int64_t byWidth = int64_t{area.width} * 100 / imageWidth;
    return static_cast<int>(std::min(byHeight, byWidth));
}

Zoom FullScreenZoom(ClientArea area, uint32_t imageWidth, uint32_t imageHeight) {
    if (imageWidth == 0 || imageHeight == 0) return {};
    // True when the image is narrower in shape than the area, so height is the tighter axis: 1000
    // × 1000 on 1920 × 1080 gives 1080/1000.
    if (uint64_t{imageWidth} * area.height < uint64_t{imageHeight} * area.width)
        return {area.height, static_cast<int>(imageHeight)};
    return {area.width, static_cast<int>(imageWidth)};
}

}  // namespace vandrel::twain
