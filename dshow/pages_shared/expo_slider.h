#pragma once
// The exposure-time slider's cube-root scale: the upper end counts
// milliseconds and the lower part of the range gets most of the travel.
// All times in microseconds.

namespace vandrel::pages {

struct ExpoSliderRange {
    unsigned lo;  // the slider's minimum, standing for the lowest time
    unsigned hi;  // the slider's maximum: the highest time in whole ms, at least 1
};

ExpoSliderRange ExpoSliderRangeOf(unsigned timeMin, unsigned timeMax);

// The slider position of exposure time `time`, kept within the range.
unsigned ExpoTimeToSlider(unsigned time, unsigned timeMin, unsigned timeMax);

// The exposure time of slider position `position`, kept within
// [timeMin, timeMax]; the range's ends give those times exactly.
unsigned SliderToExpoTime(unsigned position, unsigned timeMin, unsigned timeMax);

}  // namespace vandrel::pages
