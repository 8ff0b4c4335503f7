#pragma once
// The server's own setting under HKEY_CURRENT_USER\Software\Vandrel\dshow:
// "AwbRGB", the white-balance mode new filters open their camera in (the
// global property page writes it).
#include "win/registry.h"

namespace vandrel::dshow {

extern const win::WCHAR* const kServerSettingsKey;

// Only a REG_DWORD of exactly 4 bytes counts; above 1 counts as 1; a missing
// key, a missing value or another type as 0.
bool ReadAwbRgb(win::Registry& registry);

}  // namespace vandrel::dshow
