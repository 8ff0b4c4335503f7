#pragma once
// Which exposure controls the user may move: while auto exposure runs, the
// controls it moves itself are locked, by the auto-exposure policy (0 time
// only, 2 gain only, 1 and 3 both).
#include <cstdint>

namespace vandrel::pages {

struct ExposureEnabling {
    bool timeSlider;
    bool timeButton;
    bool gainSlider;
};

// `autoOn` is the state of the "Auto Exposure" box; `policy` is only read
// when the gain row is shown.
ExposureEnabling ExposureEnablingOf(bool autoOn, bool gainShown, int32_t policy);

// The box shows every running mode (1, and 2 as well) as checked.
constexpr bool AutoExposureChecked(int32_t mode) {
    return mode != 0;
}

}  // namespace vandrel::pages
