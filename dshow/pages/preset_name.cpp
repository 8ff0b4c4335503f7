/*
 * Cuts the name typed in the dialog to what a preset name buffer holds.
 */
#include "dshow/pages/preset_name.h"

#include "dshow/shared/preset_records.h"

namespace vandrel::pages {

std::optional<win::WideString> AcceptedPresetName(win::WideView edit) {
    if (edit.empty()) return std::nullopt;
    return win::WideString(edit.substr(0, kPresetNameChars - 1));
}

}  // namespace vandrel::pages
