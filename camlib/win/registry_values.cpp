/*
 * Reads a registry value in one query into a buffer of fixed size and checks its type and length.
 * Failures come back as an empty result, so a caller cannot tell a missing value from a refused
 * one.
 */
#include "win/registry_values.h"

#include <cstring>
#include <vector>

namespace vandrel::win {

std::optional<DWORD> ReadRegDword(Registry& registry, RegKey key, const WCHAR* name) {
    if (!key) return std::nullopt;
    DWORD type = kRegNone;
    BYTE data[4] = {};
    DWORD size = sizeof data;
    if (registry.QueryValue(key, name, &type, data, &size) != kErrorSuccess) return std::nullopt;
    // A 2-byte value would pass the query and leave the other bytes zero, hence the size test.
    if (type != kRegDword || size != sizeof data) return std::nullopt;
    DWORD value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

WideString ReadRegString(Registry& registry, RegKey key, const WCHAR* name, DWORD maxBytes) {
    if (!key) return {};
    std::vector<BYTE> data(maxBytes);
    DWORD type = kRegNone;
    DWORD size = maxBytes;
    if (registry.QueryValue(key, name, &type, data.data(), &size) != kErrorSuccess) return {};
    if (type != kRegSz || size > maxBytes) return {};
    // Stored text need not end in a NUL, so the length comes from the size.
    WideString text(size / sizeof(WCHAR), WCHAR{});
    std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
    while (!text.empty() && text.back() == WCHAR{}) text.pop_back();
    // A NUL inside ends the text, as the system's readers see it.
    return text.substr(0, text.find(WCHAR{}));
}

}  // namespace vandrel::win
