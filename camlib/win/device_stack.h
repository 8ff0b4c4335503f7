#pragma once
// DllDumpStack: one line per device node above a camera, from its parent up
// to (and with) the first node whose hardware id begins with "ACPI":
//   name[provider;version;yyyymmdd;manufacturer;hardware id]
// ("name[;hardware id]" for a node without driver information), the name
// being the friendly name or else the description.
#include <optional>
#include <vector>

#include "win/config_manager.h"

namespace vandrel::win {

// The documented limits of the caller's buffers: at most 16 lines, each cut
// to 511 characters and terminated in a buffer of 512.
constexpr size_t kStackLines = 16;
constexpr size_t kStackLineChars = 512;

// The lines for a camera identifier as the export receives it (normalised
// here); none for an empty identifier or one without a device node.
std::vector<WideString> DeviceStackLines(ConfigManager* manager, WideView id);

// Copies line i into buffer i, terminated and cut to the limits; a null
// buffer ends the caller's array.
void CopyStackLines(const std::vector<WideString>& lines, WCHAR* const* buffers);

// A file time (100 ns since 1601) as year, month and day; nothing for a time
// beyond the range of file times (FileTimeToSystemTime's rule).
struct CalendarDate {
    uint32_t year = 0, month = 0, day = 0;
};
std::optional<CalendarDate> DateOfFileTime(uint64_t fileTime);

}  // namespace vandrel::win
