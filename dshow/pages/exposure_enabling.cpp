#include "dshow/pages/exposure_enabling.h"

namespace vandrel::pages {

ExposureEnabling ExposureEnablingOf(bool autoOn, bool gainShown, int32_t policy) {
    if (!autoOn) return {true, true, true};
    // Without a gain row only the time can be locked.
    if (!gainShown) return {false, false, false};
    const bool timeFree = policy == 2;
    const bool gainFree = policy == 0;
    return {timeFree, timeFree, gainFree};
}

}  // namespace vandrel::pages
