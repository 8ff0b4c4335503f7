#pragma once
// The settings keys under which the control panel keeps each panel's
// folded state (1 folded), with the state a panel has without one.
#include <array>

struct ZxPanelStatusKey {
    const char* key;
    int folded;  // without a stored value
};

constexpr const char* kPanelStatusGroup = "PanelStatus";

// In the order they are written and read: camera list, capture, exposure,
// white balance, colour, chroma, frame rate, flip, power, sampling, bit
// depth, histogram, dark field, misc, cooling, gain.
extern const std::array<ZxPanelStatusKey, 16> kPanelStatusKeys;
