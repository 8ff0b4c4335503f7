#pragma once
// The name dialog's rule for its OK button.
#include <optional>

#include "win/win_types.h"

namespace vandrel::pages {

// The name OK takes from the edit: none while the edit is empty (the dialog
// stays open), else at most 127 characters, which fit the 128-character
// buffer with its terminator.
std::optional<win::WideString> AcceptedPresetName(win::WideView edit);

}  // namespace vandrel::pages
