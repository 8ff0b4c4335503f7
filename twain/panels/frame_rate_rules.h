#pragma once
// What the two frame-rate panels read from a camera: the stepped speed's
// range, and the bandwidth with the precise frame rate's limits, kept in
// tenths of a frame per second and shown with one decimal.
#include <cstdint>
#include <optional>
#include <string>

#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

// The stepped speed's slider: 0..max, and the position when readable.
struct SpeedSlider {
    int max = 0;
    std::optional<int> position;
};
// Nothing for a camera with a precise frame rate: its speed slider is left
// as it is.
std::optional<SpeedSlider> ReadSpeedSlider(ICam& camera);
// The slider's position as the speed (its low 8 bits).
uint16_t SpeedOfPosition(intptr_t position);

// The precise frame rate's slider and labels.
struct FrameRateRange {
    int lowest = 1;
    int highest = 1;
    int current = 1;
};
// The lowest limit reads as 1 when unanswered. A camera that does not answer
// the highest limit or the rate itself gets a range that ends at the lowest
// and a rate inside it, so the slider never holds an inverted range.
FrameRateRange ReadFrameRateRange(ICam& camera);
// The bandwidth in percent, 0 when unanswered.
int ReadBandwidth(ICam& camera);

// "%.1f" of tenths / 10, and "[%.1f, %.1f]" of a range.
std::string FrameRateText(int tenths);
std::string FrameRateRangeText(const FrameRateRange& range);

}  // namespace vandrel::twain
