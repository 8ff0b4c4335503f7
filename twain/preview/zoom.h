#pragma once
// The preview's zoom: a ratio kept between 1/10 and 10, the table of steps
// the wheel and the camera panel's list use, the zoom that fits a window and
// the one that fills a monitor.
#include <array>
#include <cstdint>
#include <optional>

namespace vandrel::twain {

struct Zoom {
    int numerator = 100;
    int denominator = 100;
    bool operator==(const Zoom& o) const {
        return numerator == o.numerator && denominator == o.denominator;
    }
};

inline constexpr std::array<int, 10> kZoomSteps{10, 25, 33, 50, 67, 80, 100, 150, 200, 400};

// SetZoom's limits. A ratio that is not positive is refused (none).
std::optional<Zoom> LimitedZoom(int numerator, int denominator);

// The wheel's step from `current`: forward the smallest table step above it,
// backward the largest below it; none at the ends or without a turn.
std::optional<int> WheelZoomStep(Zoom current, int delta);

struct ClientArea {
    int width = 0;
    int height = 0;
};

// The thickness of the system's scroll bars: a horizontal bar's height
// (SM_CYHSCROLL) and a vertical bar's width (SM_CXVSCROLL).
struct ScrollBarThickness {
    int horizontalBarHeight = 0;
    int verticalBarWidth = 0;
};

// A client area with the room of the scroll bars it shows given back: a
// horizontal bar adds to the height, a vertical bar to the width.
ClientArea AreaWithoutBars(ClientArea client, bool horizontalBar, bool verticalBar,
                           ScrollBarThickness bars);

// The percent at which the image fits the area, with no upper limit; none
// for an empty image.
std::optional<int> FitPercent(ClientArea area, uint32_t imageWidth, uint32_t imageHeight);

// The zoom that fills a monitor's client area of `area` by the tighter axis.
Zoom FullScreenZoom(ClientArea area, uint32_t imageWidth, uint32_t imageHeight);

// MulDiv: a × b / c rounded to the nearest, -1 for c = 0.
int MulDiv(int a, int b, int c);

}  // namespace vandrel::twain
