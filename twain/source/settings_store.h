#pragma once
// The data source's own settings: REG_DWORD values of 4 bytes in
// HKEY_CURRENT_USER\Software\Vandrel\twain, shared by every part of it.
#include <cstdint>

#include "win/registry.h"

namespace vandrel::twain {

// The key's path under HKEY_CURRENT_USER.
win::WideString SettingsKeyPath();

// 0 or 1 (any non-zero value reads as 1); `fallback` when the key or the
// value is missing, or the value is of another type or size.
bool ReadRegBool(win::Registry& registry, const win::WCHAR* name, bool fallback);
// Creates the key when needed and writes 0 or 1.
void WriteRegBool(win::Registry& registry, const win::WCHAR* name, bool flag);
// The value with 0 read as 1 and anything above 99 as 99; `fallback`
// (unchanged) when missing.
uint32_t ReadRegInt(win::Registry& registry, const win::WCHAR* name, uint32_t fallback);
// Creates the key when needed and writes the value unchanged.
void WriteRegInt(win::Registry& registry, const win::WCHAR* name, uint32_t value);

}  // namespace vandrel::twain
