/*
 * Reads and writes registry strings, converting between the registry's byte counts and the
 * string's character counts.
 */
#include "dshow/base/registry_text.h"

#include <vector>

namespace vandrel::dshow {

bool ReadRegistryText(win::Registry& registry, win::RegKey key, const win::WCHAR* name,
                      win::WideString* text) {
    win::DWORD type = 0;
    win::DWORD size = 0;
    // The first query passes no buffer and only learns the type and the size in bytes.
    if (registry.QueryValue(key, name, &type, nullptr, &size) != win::kErrorSuccess ||
        (type != win::kRegSz && type != win::kRegExpandSz))
        return false;
    // One spare unit keeps the buffer non-empty, so the second query has a real pointer even for a
    // value of size 0.
    std::vector<win::BYTE> bytes(size + sizeof(win::WCHAR));
    if (registry.QueryValue(key, name, &type, bytes.data(), &size) != win::kErrorSuccess)
        return false;
    const auto* units = reinterpret_cast<const win::WCHAR*>(bytes.data());
    win::WideString value(units, size / sizeof(win::WCHAR));
    // Stored "ab" plus terminator is three units; the terminator is found at 2 and the text cut to
    // two.
    const size_t end = value.find(win::WCHAR{0});
    if (end != win::WideString::npos) value.resize(end);
    *text = value;
    return true;
}

win::LONG WriteRegistryText(win::Registry& registry, win::RegKey key, const win::WCHAR* name,
                            win::WideView text) {
    win::WideString terminated(text);
    const auto bytes = static_cast<win::DWORD>((terminated.size() + 1) * sizeof(win::WCHAR));
    return registry.SetValue(key, name, win::kRegSz,
                             reinterpret_cast<const win::BYTE*>(terminated.c_str()), bytes);
}

}  // namespace vandrel::dshow
