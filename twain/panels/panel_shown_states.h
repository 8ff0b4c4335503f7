#pragma once
// Whether each panel was left expanded: a 0/1 value named after the panel's
// key with "SHOW" behind it, in the data source's settings. The first panel
// (the camera panel) always starts expanded and is never stored.
#include <vector>

#include "twain/panels/panel_entry.h"
#include "win/registry.h"

namespace vandrel::twain {

// The value name: the key and "SHOW", cut to 127 characters.
win::WideString ShownValueName(const win::WCHAR* key);

// The expanded state a new entry starts with: expanded for the first entry
// and for the camera panel, else the stored state (collapsed when none).
bool InitialExpanded(win::Registry& registry, const win::WCHAR* key, bool firstEntry,
                     bool cameraPanel);

// Stores the state of every visible entry but the first; invisible entries
// keep what they stored last.
void SaveShownStates(win::Registry& registry, const std::vector<PanelEntry>& entries);

}  // namespace vandrel::twain
