/*
 * Reads one per-user flag from the registry and answers false whenever it cannot be read as
 * expected.
 */
#include "dshow/server/server_settings.h"

#include <cstring>

namespace vandrel::dshow {

const win::WCHAR* const kServerSettingsKey = VWTEXT("Software\\Vandrel\\dshow");

bool ReadAwbRgb(win::Registry& registry) {
    win::RegKeyHolder key(registry);
    if (key.Open(win::RegRoot::kCurrentUser, kServerSettingsKey) != win::kErrorSuccess)
        return false;
    win::BYTE bytes[4] = {};
    win::DWORD type = 0;
    win::DWORD size = sizeof bytes;
    // `size` now holds the length found, so a value shorter than 4 bytes is refused too.
    if (registry.QueryValue(key.get(), VWTEXT("AwbRGB"), &type, bytes, &size) !=
            win::kErrorSuccess ||
        type != win::kRegDword || size != sizeof bytes)
        return false;
    win::DWORD value = 0;
    // Copied bytewise because a byte array need not be aligned for a DWORD.
    std::memcpy(&value, bytes, sizeof value);
    return value != 0;
}

}  // namespace vandrel::dshow
