/*
 * Converts exposure time to a slider position by a cube root and back by a cube. Both directions
 * derive their range from the same limits, so callers must pass identical ones.
 */
#include "dshow/pages_shared/expo_slider.h"

#include <algorithm>
#include <cmath>

namespace vandrel::pages {

ExpoSliderRange ExpoSliderRangeOf(unsigned timeMin, unsigned timeMax) {
    // Below 1 ms the whole-millisecond maximum would be 0 and the inverse
    // would divide by it.
    const unsigned hi = std::max(timeMax / 1000u, 1u);
    // Computed in double because the product overflows 32 bits. Limits of 125 and 100000 give a
    // cube root near 10772, so lo is 11, and hi is 100.
    const double cube = static_cast<double>(timeMin) * timeMax * timeMax;
    const unsigned lo = static_cast<unsigned>(std::cbrt(cube) / 1000.0 + 1.0);
    return {lo, hi};
}

unsigned ExpoTimeToSlider(unsigned time, unsigned timeMin, unsigned timeMax) {
    const ExpoSliderRange range = ExpoSliderRangeOf(timeMin, timeMax);
    const double fraction = time / (range.hi * 1000.0);
    const unsigned position = static_cast<unsigned>(std::cbrt(fraction) * range.hi);
    if (position < range.lo) return range.lo;
    if (position > range.hi) return range.hi;
    return position;
}

unsigned SliderToExpoTime(unsigned position, unsigned timeMin, unsigned timeMax) {
    const ExpoSliderRange range = ExpoSliderRangeOf(timeMin, timeMax);
    // The ends bypass the cube: with those limits position 11 would give 133, not 125. Position 50
    // gives 12500.
    if (position == range.lo) return timeMin;
    if (position == range.hi) return timeMax;
    const double fraction = static_cast<double>(position) / range.hi;
    const double time = fraction * fraction * fraction * range.hi * 1000.0;
    if (time < timeMin) return timeMin;
    if (time > timeMax) return timeMax;
    return static_cast<unsigned>(time);
}

}  // namespace vandrel::pages
