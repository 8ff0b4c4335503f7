#pragma once
// The histogram page's changes to the camera's level range: a channel
// choice, a typed value, a dropped marker, "Defaults" and "Auto". Each reads
// the camera's range (0..255 on every entry when that fails), changes it by
// the level rules and writes it back.
#include <optional>
#include <string>

#include "api/camera/camera_interfaces.h"
#include "dshow/pages_shared/histogram_levels.h"

namespace vandrel::pages {

// The camera's range; `read` tells whether the camera answered.
struct CameraLevels {
    LevelRange range;
    bool read;
};
CameraLevels ReadLevels(ICam& cam);
void WriteLevels(ICam& cam, const LevelRange& range);

// A level edit's text: digits only, above 255 taken as 255; nothing for an
// empty text or one with other characters.
std::optional<unsigned> ParseLevelText(const std::wstring& text);

// Choosing "RGB" merges the three colour entries.
void ChooseChannel(ICam& cam, unsigned channel);

// A typed left or right value; true when the range changed.
bool TypeLevelOnCamera(ICam& cam, unsigned channel, bool left, unsigned value);

// A marker dropped at level `value`.
void DropMarkerOnCamera(ICam& cam, unsigned channel, bool left, unsigned value);

// "Defaults": 0..255 on every entry.
void DefaultLevelsOnCamera(ICam& cam);

}  // namespace vandrel::pages
