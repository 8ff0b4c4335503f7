/*
 * Reads and writes the per-user settings through two helpers that open the key afresh for each
 * access, so no handle or cached value is kept between calls. The typed functions above them only
 * convert: they supply the fallback, turn flags into 0 or 1 and limit integers on reading.
 */
#include "twain/source/settings_store.h"

#include <algorithm>
#include <optional>

#include "win/registry_values.h"
#include "win/text_format.h"

namespace vandrel::twain {
namespace {

std::optional<win::DWORD> ReadValue(win::Registry& registry, const win::WCHAR* name) {
    win::RegKeyHolder key(registry);
    // Open rather than Create, so that reading a setting does not leave an empty key behind. A
    // missing key ends up as the caller's fallback, just like a missing value.
    if (key.Open(win::RegRoot::kCurrentUser, SettingsKeyPath().c_str()) != win::kErrorSuccess)
        return std::nullopt;
    return win::ReadRegDword(registry, key.get(), name);
}

void WriteValue(win::Registry& registry, const win::WCHAR* name, win::DWORD value) {
    win::RegKeyHolder key(registry);
    if (key.Create(win::RegRoot::kCurrentUser, SettingsKeyPath().c_str()) != win::kErrorSuccess)
        return;
    registry.SetValue(key.get(), name, win::kRegDword, reinterpret_cast<const win::BYTE*>(&value),
                      sizeof value);
}

}  // namespace

win::WideString SettingsKeyPath() {
    return win::FormatWide(VWTEXT("Software\\%ls\\%ls"), VWTEXT("Vandrel"), VWTEXT("twain"));
}

bool ReadRegBool(win::Registry& registry, const win::WCHAR* name, bool fallback) {
    const auto value = ReadValue(registry, name);
    // Tests the stored number, not just its presence: a stored 0 yields false even when the
    // fallback is true.
    return value ? *value != 0 : fallback;
}

void WriteRegBool(win::Registry& registry, const win::WCHAR* name, bool flag) {
    WriteValue(registry, name, flag ? 1 : 0);
}

uint32_t ReadRegInt(win::Registry& registry, const win::WCHAR* name, uint32_t fallback) {
    const auto value = ReadValue(registry, name);
    // Returned before the clamp, so a fallback may lie outside 1 to 99.
    if (!value) return fallback;
    return std::clamp<win::DWORD>(*value, 1, 99);
}

void WriteRegInt(win::Registry& registry, const win::WCHAR* name, uint32_t value) {
    // Limits apply on reading only: 150 is stored as 150 and read back as 99.
    WriteValue(registry, name, value);
}

}  // namespace vandrel::twain
