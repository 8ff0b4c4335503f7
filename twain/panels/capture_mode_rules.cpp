/*
 * Reads single camera settings for the panels and turns a failed call into either a default or no
 * value.
 */
#include "twain/panels/capture_mode_rules.h"

#include "twain/panels/camera_result.h"
#include "twain/panels/misc_rules.h"

namespace vandrel::twain {

int HzRadioOf(ICam& camera) {
    int32_t mode = 2;
    // The default is set again because a failed call may have changed the variable.
    if (Failed(camera.get_HZ(&mode))) mode = 2;
    for (const RadioValue& radio : kHzRadios)
        if (radio.value == mode) return radio.control;
    return 0;
}

std::optional<bool> ReadGrayOutput(ICam& camera) {
    // The camera type is tested first, so a monochrome camera is not asked for get_Chrome.
    if (!IsColourCamera(camera)) return std::nullopt;
    int32_t mono = 0;
    if (Failed(camera.get_Chrome(&mono))) mono = 0;
    return mono != 0;
}

std::optional<bool> ReadSkipMode(ICam& camera) {
    int32_t skip = 0;
    if (Failed(camera.get_Mode(&skip))) return std::nullopt;
    return skip != 0;
}

Flips ReadFlips(ICam& camera) {
    int32_t vertical = 0, horizontal = 0;
    if (Failed(camera.get_VFlip(&vertical))) vertical = 0;
    if (Failed(camera.get_HFlip(&horizontal))) horizontal = 0;
    return {vertical != 0, horizontal != 0};
}

}  // namespace vandrel::twain
