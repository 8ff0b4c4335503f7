#pragma once
// Which format panel a camera gets: 0 none, 1 bit depth, 2 the three-choice
// pixel format, 3 the pixel-format list.
#include <cstdint>
#include <vector>

namespace vandrel::twain {

enum FormatPanelKind : int {
    kNoFormatPanel = 0,
    kBitDepthPanel = 1,
    kThreeFormatPanel = 2,
    kFormatListPanel = 3,
};

// What the model's flags say about its flagged pixel formats: how many rows
// of the format flag table are set, and whether all of them are raw.
struct FormatFlagFacts {
    unsigned flaggedCount = 0;
    bool flaggedAreRaw = true;
};

// `deviceFormats` is the camera's own pixel-format table.
FormatPanelKind FormatPanelKindOf(uint64_t modelFlags, const std::vector<int32_t>& deviceFormats,
                                  FormatFlagFacts facts);

}  // namespace vandrel::twain
