#pragma once
// The histogram panel's rules beside the shared level and plot rules: its
// level modes (the camera's level-range modes or the plain level range), the
// channel list, and typed level values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dshow/pages_shared/histogram_levels.h"

namespace vandrel::twain {

// The camera's level-range modes.
constexpr uint16_t kLevelModeOff = 0xFFFE;
constexpr uint16_t kLevelModeManual = 0;
constexpr uint16_t kLevelModeOnce = 1;
constexpr uint16_t kLevelModeContinuous = 2;

// The mode list's items, in order: "Disable", "Manual", "Once", and
// "Continue" with level-range modes.
enum LevelModeItem : int { kItemDisable = 0, kItemManual = 1, kItemOnce = 2, kItemContinue = 3 };
std::vector<const wchar_t*> LevelModeItems(bool levelRangeModes);

// The item the camera's mode selects (a failed read counts as manual) and
// whether the level controls are usable.
struct LevelModeShown {
    int item;
    bool levelsEnabled;
};
LevelModeShown LevelModeOf(bool levelRangeModes, std::optional<uint16_t> mode);

// "Disable" writes the whole range; the stored levels stay.
pages::LevelRange FullLevelRange();

// The channel list: "Gray" alone in gray mode, else the three colours and
// "RGB"; the item selected and the channel afterwards.
struct ChannelList {
    std::vector<const wchar_t*> items;
    int selected;
    unsigned channel;
};
ChannelList ChannelListOf(bool grayMode, unsigned channel);
// The channel a selection of the list stands for (none: unchanged).
unsigned ChannelOfSelection(bool grayMode, int selection, unsigned channel);

// A typed level: an unsigned number bounded to 0..255 (a text that is
// negative as a signed 32-bit number counts as 0); none for a non-number.
std::optional<unsigned> TypedLevel(const std::wstring& text);

// The markers are usable except in gray mode on a colour channel and on the
// gray channel of colour output.
bool MarkersUsable(bool grayMode, unsigned channel);

}  // namespace vandrel::twain
