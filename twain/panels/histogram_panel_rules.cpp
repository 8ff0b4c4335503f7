/*
 * Maps camera modes, channels and typed text to what the histogram panel shows, and list
 * selections back to channels. These are pure functions, so the caller keeps the current channel
 * and passes it in.
 */
#include "twain/panels/histogram_panel_rules.h"

#include <cwchar>

namespace vandrel::twain {

// Positions have to match LevelModeItem, which is why the optional item comes last.
std::vector<const wchar_t*> LevelModeItems(bool levelRangeModes) {
    std::vector<const wchar_t*> items{L"Disable", L"Manual", L"Once"};
    if (levelRangeModes) items.push_back(L"Continue");
    return items;
}

LevelModeShown LevelModeOf(bool levelRangeModes, std::optional<uint16_t> mode) {
    if (!levelRangeModes) return {kItemManual, true};
    const uint16_t value = mode.value_or(kLevelModeManual);
    if (value == kLevelModeContinuous) return {kItemContinue, false};
    if (value == kLevelModeOff) return {kItemDisable, false};
    // Once and unknown modes also show Manual, but with the level controls disabled; only mode 0
    // enables them.
    return {kItemManual, value == kLevelModeManual};
}

pages::LevelRange FullLevelRange() {
    return {};
}

ChannelList ChannelListOf(bool grayMode, unsigned channel) {
    if (grayMode) return {{L"Gray"}, 0, pages::kChannelGray};
    // The gray channel has no item in the colour list, so it becomes RGB.
    if (channel == pages::kChannelGray) channel = pages::kChannelRgb;
    const int selected = channel == pages::kChannelRgb ? 3 : static_cast<int>(channel);
    return {{L"Blue", L"Green", L"Red", L"RGB"}, selected, channel};
}

unsigned ChannelOfSelection(bool grayMode, int selection, unsigned channel) {
    if (grayMode) return pages::kChannelGray;
    // A selection of -1, for example, keeps the channel passed in.
    if (selection < 0 || selection > 3) return channel;
    return selection == 3 ? pages::kChannelRgb : static_cast<unsigned>(selection);
}

// "300" gives 255 and "12abc" gives 12, since parsing stops at the first non-digit. "-5" wraps to
// 0xFFFFFFFB, which is negative as a signed number and gives 0.
std::optional<unsigned> TypedLevel(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(begin, &end, 10);
    if (end == begin) return std::nullopt;
    // Read as the system's unsigned conversion reads it: "-5" wraps.
    const auto word = static_cast<uint32_t>(value);
    if (static_cast<int32_t>(word) < 0) return 0u;
    return word > pages::kLevelMax ? pages::kLevelMax : word;
}

bool MarkersUsable(bool grayMode, unsigned channel) {
    if (grayMode) return channel == pages::kChannelGray;
    return channel != pages::kChannelGray;
}

}  // namespace vandrel::twain
