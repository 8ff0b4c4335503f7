#pragma once
// The preset page's file side: the open and save dialogs for preset files
// and the file system the export writes through.
#include <windows.h>

#include <optional>
#include <string>

#include "dshow/pages/preset_export.h"

namespace vandrel::pages {

// The file chosen in the open ("Import") or save ("Export") dialog, none
// when the user cancels.
std::optional<std::wstring> ChoosePresetFile(HWND owner, LANGID langId, bool forExport);

// _wfopen and _wremove.
ExportFiles& Win32ExportFiles();

}  // namespace vandrel::pages
