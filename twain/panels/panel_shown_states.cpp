/*
 * Builds the settings value name for a panel's expanded state, and reads and writes that state
 * through the registry interface.
 */
#include "twain/panels/panel_shown_states.h"

#include "twain/source/settings_store.h"
#include "win/text_format.h"

namespace vandrel::twain {

win::WideString ShownValueName(const win::WCHAR* key) {
    constexpr size_t kNameCapacity = 128;
    win::WideString name = win::FormatWide(VWTEXT("%lsSHOW"), key);
    // One character stays free for a terminator in a 128-character buffer.
    if (name.size() >= kNameCapacity) name.resize(kNameCapacity - 1);
    return name;
}

bool InitialExpanded(win::Registry& registry, const win::WCHAR* key, bool firstEntry,
                     bool cameraPanel) {
    // Decided before the registry is read, so a stored value cannot collapse these panels.
    if (firstEntry || cameraPanel) return true;
    return ReadRegBool(registry, ShownValueName(key).c_str(), false);
}

void SaveShownStates(win::Registry& registry, const std::vector<PanelEntry>& entries) {
    for (size_t i = 1; i < entries.size(); ++i) {
        const PanelEntry& entry = entries[i];
        if (entry.visible)
            WriteRegBool(registry, ShownValueName(entry.key).c_str(), entry.expanded);
    }
}

}  // namespace vandrel::twain
