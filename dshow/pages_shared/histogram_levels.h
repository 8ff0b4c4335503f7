#pragma once
// The camera's level range (input black and white points, entries 0 blue,
// 1 green, 2 red, 3 gray) as the histogram page and panel show and edit it:
// one channel's entry, or the three colour entries at once ("RGB").
#include <array>
#include <cstdint>

namespace vandrel::pages {

// Channel indexes: 0..3 are also the level-range entries.
inline constexpr unsigned kChannelGray = 3;
inline constexpr unsigned kChannelRgb = 4;
inline constexpr unsigned kLevelMax = 255;

struct LevelRange {
    std::array<std::uint16_t, 4> low{0, 0, 0, 0};
    std::array<std::uint16_t, 4> high{255, 255, 255, 255};
};

struct LevelPair {
    unsigned left;
    unsigned right;
};

// What the "Left:" and "Right:" edits show: for "RGB" the smallest colour
// low and the largest colour high, else the channel's entry.
LevelPair ShownLevels(const LevelRange& range, unsigned channel);

// "RGB" chosen: every colour low becomes the smallest, every colour high
// the largest.
void MergeColourLevels(LevelRange& range);

// A typed value (already at most 255) for the left or the right edit.
void TypeLevel(LevelRange& range, unsigned channel, bool left, unsigned value);

// A marker dropped at level `value`: for "RGB" the three entries of that
// side take it; for one channel a crossing swaps the pair and a meeting
// widens it by one each way (within 0..255).
void DropMarker(LevelRange& range, unsigned channel, bool left, unsigned value);

// One channel's pair as drawn: swapped when crossed, widened when equal.
LevelPair DrawnLevels(const LevelRange& range, unsigned channel);

}  // namespace vandrel::pages
