#pragma once
// The preset page's modal name dialog (144): the name typed for Save... or
// the new name for Rename....
#include <windows.h>

#include <optional>
#include <string>

namespace vandrel::pages {

// The name the user confirmed with OK, none on Cancel. `initial` is shown
// when it is not empty.
std::optional<std::wstring> AskPresetName(HWND owner, LANGID langId, const std::wstring& initial);

}  // namespace vandrel::pages
