#pragma once
// Which settings panels apply: for an opened camera (each choice stored under
// the panel's key, so the next dialog starts with the same set) and, before
// any camera opens, as the last camera left them.
#include <cstdint>
#include <functional>
#include <vector>

#include "twain/device/format_panel_kind.h"
#include "twain/panels/panel_entry.h"
#include "win/registry.h"

namespace vandrel::twain {

struct CameraPanelFacts {
    uint64_t modelFlags = 0;
    bool modelLimit = false;        // get_ModelLimit
    bool denoise = false;           // option 53 answers
    bool highDynamicRange = false;  // option 88 answers
    bool rgbWhiteBalance = false;
    FormatPanelKind formatKind = kNoFormatPanel;
};

struct PanelChoice {
    const win::WCHAR* key;
    bool visible;
    bool stored;  // the choice is written under the key
};

std::vector<PanelChoice> PanelsForCamera(const CameraPanelFacts& facts);
// The conversion-gain panels: at most one, high-medium-low first.
std::vector<PanelChoice> ConversionGainPanels(bool highMediumLow, bool withHdr, bool plain);
std::vector<PanelChoice> PanelsOfLastCamera(win::Registry& registry, bool rgbWhiteBalance);

// Sets the entries' flags (found by key address), writes the stored choices,
// and hands every entry that became hidden to `hide`.
void ApplyPanelChoices(std::vector<PanelEntry>& entries, const std::vector<PanelChoice>& choices,
                       win::Registry& registry, const std::function<void(PanelEntry&)>& hide);

}  // namespace vandrel::twain
