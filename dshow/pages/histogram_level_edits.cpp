/*
 * Applies level edits straight to the camera: read the ranges, change them, write them back. All
 * channels are written in one call, so reading first is what preserves the channels an edit does
 * not touch. No levels are kept here between calls.
 */
#include "dshow/pages/histogram_level_edits.h"

#include <algorithm>

namespace vandrel::pages {

CameraLevels ReadLevels(ICam& cam) {
    CameraLevels levels{LevelRange{}, false};
    LevelRange answer;
    // The getter fills a separate range, so a failed call cannot leave half-written levels in the
    // result; the defaults go back with `read` false.
    if (cam.get_LevelRange(answer.low.data(), answer.high.data()) >= 0) {
        levels.range = answer;
        levels.read = true;
    }
    return levels;
}

void WriteLevels(ICam& cam, const LevelRange& range) {
    cam.put_LevelRange(range.low.data(), range.high.data());
}

std::optional<unsigned> ParseLevelText(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        // Once past the maximum the value sticks at kLevelMax + 1, so a long row of digits cannot
        // wrap round to a small number. The return brings it down to kLevelMax.
        value = std::min(value * 10 + static_cast<unsigned>(c - L'0'), kLevelMax + 1);
    }
    return std::min(value, kLevelMax);
}

void ChooseChannel(ICam& cam, unsigned channel) {
    // Only RGB changes the camera, by merging the colour levels; choosing a single channel writes
    // nothing.
    if (channel != kChannelRgb) return;
    LevelRange range = ReadLevels(cam).range;
    MergeColourLevels(range);
    WriteLevels(cam, range);
}

bool TypeLevelOnCamera(ICam& cam, unsigned channel, bool left, unsigned value) {
    const LevelRange before = ReadLevels(cam).range;
    LevelRange after = before;
    TypeLevel(after, channel, left, std::min(value, kLevelMax));
    WriteLevels(cam, after);
    // Compares the computed ranges, not a fresh reading; the write has been made even when nothing
    // differs.
    return after.low != before.low || after.high != before.high;
}

void DropMarkerOnCamera(ICam& cam, unsigned channel, bool left, unsigned value) {
    LevelRange range = ReadLevels(cam).range;
    DropMarker(range, channel, left, std::min(value, kLevelMax));
    WriteLevels(cam, range);
}

void DefaultLevelsOnCamera(ICam& cam) {
    WriteLevels(cam, LevelRange{});
}

}  // namespace vandrel::pages
