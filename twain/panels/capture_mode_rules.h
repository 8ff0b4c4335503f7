#pragma once
// What the Mode, Sampling, Flip and Anti-flicker panels read from a camera
// and which of their buttons stands for which value.
#include <cstdint>
#include <optional>

#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

// A radio button and the value it sends.
struct RadioValue {
    int control;
    int32_t value;
};

// put_HZ's values: 60 Hz 0, 50 Hz 1, direct current 2 (the dialog lists 50 Hz
// first).
constexpr RadioValue kHzRadios[] = {{1044, 0}, {1043, 1}, {1042, 2}};
// get_HZ's radio, direct current when unanswered; 0 for a value no radio
// stands for.
int HzRadioOf(ICam& camera);

// Gray output checked: nothing for a monochrome camera (the panel is left as
// it is); an unanswered get_Chrome reads as colour.
std::optional<bool> ReadGrayOutput(ICam& camera);
// Skip checked: nothing when get_Mode fails (both radios stay as they are).
std::optional<bool> ReadSkipMode(ICam& camera);

struct Flips {
    bool vertical = false;
    bool horizontal = false;
};
// Each 0 when unanswered.
Flips ReadFlips(ICam& camera);

}  // namespace vandrel::twain
