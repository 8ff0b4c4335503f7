/*
 * Reads the values behind two kinds of speed control and formats precise rates as text. A camera
 * is asked for its stepped speed only if it lacks the precise frame rate option. Failed reads fall
 * back to fixed values, so callers get usable numbers without checking results themselves.
 */
#include "twain/panels/frame_rate_rules.h"

#include <algorithm>
#include <cstdio>

#include "twain/panels/camera_result.h"
#include "twain/panels/misc_rules.h"
#include "vandrelcam.h"

namespace vandrel::twain {

std::optional<SpeedSlider> ReadSpeedSlider(ICam& camera) {
    if (OffersOption(camera, VANDRELCAM_OPTION_PRECISE_FRAMERATE)) return std::nullopt;
    SpeedSlider slider;
    // The maximum comes as the result; a failure is no range at all.
    slider.max = std::max<HRESULT>(camera.get_MaxSpeed(), 0);
    uint16_t speed = 0;
    if (Succeeded(camera.get_Speed(&speed))) slider.position = speed;
    return slider;
}

// Higher bits are dropped, so position 0x105 becomes speed 5.
uint16_t SpeedOfPosition(intptr_t position) {
    return static_cast<uint16_t>(position & 0xFF);
}

FrameRateRange ReadFrameRateRange(ICam& camera) {
    FrameRateRange range;
    int32_t value = 0;
    if (Succeeded(camera.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN, &value)))
        range.lowest = value;
    // Set before the read, so a failed maximum leaves an empty range at the lowest limit. An
    // answered maximum is raised to that limit if needed: 50 and 30 give 50..50.
    range.highest = range.lowest;
    if (Succeeded(camera.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX, &value)))
        range.highest = std::max(value, range.lowest);
    range.current = range.lowest;
    if (Succeeded(camera.get_Option(VANDRELCAM_OPTION_PRECISE_FRAMERATE, &value)))
        range.current = value;
    return range;
}

int ReadBandwidth(ICam& camera) {
    int32_t value = 0;
    return Succeeded(camera.get_Option(VANDRELCAM_OPTION_BANDWIDTH, &value)) ? value : 0;
}

std::string FrameRateText(int tenths) {
    char text[32];
    // Dividing by 10.0 keeps the fraction: 255 gives "25.5".
    std::snprintf(text, sizeof text, "%.1f", tenths / 10.0);
    return text;
}

std::string FrameRateRangeText(const FrameRateRange& range) {
    return "[" + FrameRateText(range.lowest) + ", " + FrameRateText(range.highest) + "]";
}

}  // namespace vandrel::twain
