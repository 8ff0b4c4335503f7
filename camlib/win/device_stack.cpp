/*
 * Builds text lines describing the devices above a camera and copies them into caller buffers.
 * DeviceStackLines resolves the identifier to a node, then climbs parent by parent; for each
 * parent Describe gathers the properties and Line formats them. The climb ends at 16 lines, at a
 * missing parent, at a node that cannot be described, or after an ACPI node. CopyStackLines works
 * on the finished lines alone, so the two can be called apart.
 */
#include "win/device_stack.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "win/camera_id_forms.h"
#include "win/device_nodes.h"
#include "win/text_format.h"

namespace vandrel::win {
namespace {

constexpr ULONG kTextBytes = 512;
constexpr ULONG kVersionBytes = 256;

struct NodeDescription {
    WideString hardwareId, name, manufacturer, provider, version;
    std::optional<CalendarDate> date;
};

// A failed read gives no date rather than a zero one, which would otherwise print as 16010101.
std::optional<CalendarDate> ReadDriverDate(ConfigManager& manager, DevInst node) {
    BYTE buffer[8] = {};
    ULONG type = 0;
    ULONG size = sizeof buffer;
    if (manager.Property(node, kDeviceDriverDate, &type, buffer, &size) != kCmSuccess)
        return std::nullopt;
    uint64_t fileTime = 0;
    std::memcpy(&fileTime, buffer, sizeof fileTime);
    return DateOfFileTime(fileTime);
}

// The node's properties; nothing when its hardware id or its name cannot be
// read (the walk ends there).
std::optional<NodeDescription> Describe(ConfigManager& manager, DevInst node) {
    NodeDescription d;
    if (ReadStringProperty(manager, node, kDeviceHardwareIds, kTextBytes, d.hardwareId) !=
        kCmSuccess)
        return std::nullopt;
    // The description is tried only when the friendly name does not exist; a different failure of
    // the first read ends the climb at this node.
    ConfigResult named = ReadStringProperty(manager, node, kDeviceFriendlyName, kTextBytes, d.name);
    if (named == kCmNoSuchValue)
        named = ReadStringProperty(manager, node, kDeviceDesc, kTextBytes, d.name);
    if (named != kCmSuccess) return std::nullopt;
    // The results of these reads are ignored on purpose: driver details are optional, and Line
    // copes with empty texts and a missing date.
    ReadStringProperty(manager, node, kDeviceManufacturer, kTextBytes, d.manufacturer);
    ReadStringProperty(manager, node, kDeviceDriverProvider, kTextBytes, d.provider);
    ReadStringProperty(manager, node, kDeviceDriverVersion, kVersionBytes, d.version);
    d.date = ReadDriverDate(manager, node);
    return d;
}

// Strips one enclosing pair only: "(Standard)" becomes "Standard", "()" becomes empty, and a lone
// "(" stays as it is.
WideString WithoutParentheses(const WideString& text) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        return text.substr(1, text.size() - 2);
    return text;
}

WideString Line(const NodeDescription& d) {
    WideString line = d.name + VWTEXT("[");
    // A date alone does not open this part: with the three texts empty the line stays
    // "name[;hardware id]" even if a date was read.
    if (!d.manufacturer.empty() || !d.provider.empty() || !d.version.empty()) {
        line += d.provider + VWTEXT(";") + d.version;
        if (d.date)
            line += FormatWide(VWTEXT(";%04u%02u%02u"), d.date->year, d.date->month, d.date->day);
        line += VWTEXT(";") + WithoutParentheses(d.manufacturer);
    }
    line += VWTEXT(";") + d.hardwareId + VWTEXT("]");
    return line;
}

// Case-sensitive; an id shorter than four characters compares unequal, so an empty one is no
// match.
bool BeginsWithAcpi(const WideString& hardwareId) {
    return hardwareId.compare(0, 4, VWTEXT("ACPI")) == 0;
}

}  // namespace

std::vector<WideString> DeviceStackLines(ConfigManager* manager, WideView id) {
    std::vector<WideString> lines;
    if (id.empty()) return lines;
    std::vector<DevInst> nodes;
    if (GetDevInst(manager, NormalizeDeviceId(id), nodes) < 0) return lines;
    // Only the first node found is followed. Its parent is fetched before anything is described,
    // so the camera itself gets no line.
    DevInst node = nodes.front();
    while (lines.size() < kStackLines) {
        DevInst parent = 0;
        if (manager->Parent(&parent, node) != kCmSuccess) break;
        const std::optional<NodeDescription> d = Describe(*manager, parent);
        if (!d) break;
        lines.push_back(Line(*d));
        // Tested after the push, so the ACPI node is the last line of the list.
        if (BeginsWithAcpi(d->hardwareId)) break;
        node = parent;
    }
    return lines;
}

void CopyStackLines(const std::vector<WideString>& lines, WCHAR* const* buffers) {
    if (!buffers) return;
    const size_t count = std::min(lines.size(), kStackLines);
    for (size_t i = 0; i < count && buffers[i]; ++i) {
        // One unit is kept for the terminator: a line of 600 characters is cut to 511 and the zero
        // goes to index 511.
        const size_t units = std::min(lines[i].size(), kStackLineChars - 1);
        std::copy_n(lines[i].data(), units, buffers[i]);
        buffers[i][units] = 0;
    }
}

std::optional<CalendarDate> DateOfFileTime(uint64_t fileTime) {
    if (fileTime > 0x7FFFFFFFFFFFFFFFull) return std::nullopt;
    // Days since 1601-01-01, then the civil date of that day (proleptic
    // Gregorian calendar, counted from 0000-03-01 as the algorithm needs).
    constexpr uint64_t kUnitsPerDay = 864000000000ull;
    constexpr int64_t kDaysFrom0000To1601 = 584694;  // 0000-03-01 .. 1601-01-01
    // Time of day is dropped by the division. File time 0 gives day 584694, which is era 4 (of
    // 146097 days, 400 years) and day 306 of that era.
    const int64_t days = static_cast<int64_t>(fileTime / kUnitsPerDay) + kDaysFrom0000To1601;
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // The terms take out the leap days before dividing by 365, so the last day of a leap year does
    // not spill into the next year.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, which puts the leap day at the year's end. Day 306 gives index 10,
    // hence January, day 1.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CalendarDate date;
    date.day = static_cast<uint32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    date.month = static_cast<uint32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the March-based year before, so they add one: 0 + 4 * 400 + 1
    // = 1601.
    date.year = static_cast<uint32_t>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

}  // namespace vandrel::win
