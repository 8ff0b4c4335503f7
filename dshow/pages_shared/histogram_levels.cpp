/*
 * Reads and edits the level range by channel index, where the RGB choice covers the three colour
 * entries and leaves gray alone. Typed values keep a pair ordered, while dropped markers on a
 * single channel also keep it apart. Drawing orders and widens copies, leaving the stored range as
 * it is.
 */
#include "dshow/pages_shared/histogram_levels.h"

#include <algorithm>
#include <utility>

namespace vandrel::pages {
namespace {

constexpr unsigned kColourEntries = 3;

unsigned SmallestColourLow(const LevelRange& range) {
    return *std::min_element(range.low.begin(), range.low.begin() + kColourEntries);
}

unsigned LargestColourHigh(const LevelRange& range) {
    return *std::max_element(range.high.begin(), range.high.begin() + kColourEntries);
}

void SetColourLevels(LevelRange& range, unsigned low, unsigned high) {
    for (unsigned entry = 0; entry < kColourEntries; ++entry) {
        range.low[entry] = static_cast<std::uint16_t>(low);
        range.high[entry] = static_cast<std::uint16_t>(high);
    }
}

void SwapWhenCrossed(unsigned& low, unsigned& high) {
    if (high < low) std::swap(low, high);
}

// 100 and 100 become 99 and 101; at the ends just one side can move, so 0 and 0 become 0 and 1.
void WidenWhenEqual(unsigned& low, unsigned& high) {
    if (low != high) return;
    if (low > 0) --low;
    if (high < kLevelMax) ++high;
}

// Sets one side of one channel's pair and orders it.
void SetChannelSide(LevelRange& range, unsigned channel, bool left, unsigned value, bool widen) {
    // With a pair of 50 and 100, a left value of 120 is stored as 100 and 120.
    unsigned low = left ? value : range.low[channel];
    unsigned high = left ? range.high[channel] : value;
    SwapWhenCrossed(low, high);
    if (widen) WidenWhenEqual(low, high);
    range.low[channel] = static_cast<std::uint16_t>(low);
    range.high[channel] = static_cast<std::uint16_t>(high);
}

}  // namespace

LevelPair ShownLevels(const LevelRange& range, unsigned channel) {
    if (channel == kChannelRgb) return {SmallestColourLow(range), LargestColourHigh(range)};
    return {range.low[channel], range.high[channel]};
}

void MergeColourLevels(LevelRange& range) {
    // Both extremes are computed before the call, so no entry is overwritten while still needed.
    SetColourLevels(range, SmallestColourLow(range), LargestColourHigh(range));
}

void TypeLevel(LevelRange& range, unsigned channel, bool left, unsigned value) {
    if (channel != kChannelRgb) {
        SetChannelSide(range, channel, left, value, false);
        return;
    }
    // A left value of 120 against a largest high of 100 sets the lows to 100 and the highs to 120.
    const unsigned other = left ? LargestColourHigh(range) : SmallestColourLow(range);
    SetColourLevels(range, std::min(value, other), std::max(value, other));
}

void DropMarker(LevelRange& range, unsigned channel, bool left, unsigned value) {
    if (channel != kChannelRgb) {
        SetChannelSide(range, channel, left, value, true);
        return;
    }
    for (unsigned entry = 0; entry < kColourEntries; ++entry) {
        (left ? range.low : range.high)[entry] = static_cast<std::uint16_t>(value);
    }
}

// Needs a channel of 0 to 3, since kChannelRgb has no entry in the arrays.
LevelPair DrawnLevels(const LevelRange& range, unsigned channel) {
    unsigned low = range.low[channel];
    unsigned high = range.high[channel];
    SwapWhenCrossed(low, high);
    WidenWhenEqual(low, high);
    return {low, high};
}

}  // namespace vandrel::pages
