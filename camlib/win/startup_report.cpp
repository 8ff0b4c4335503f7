/*
 * Collects facts about the machine and logs them as short lines at start-up. Small functions read
 * the registry or the system information and format a line each; LogStartupReport prints those
 * that are not empty, then the architecture, log level and code-path flags. A missing registry
 * value costs its own part of the report and leaves the rest intact.
 */
#include "win/startup_report.h"

#include "api/library/system_report.h"
#include "base/log.h"
#include "win/registry_values.h"
#include "win/text_format.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// Each BIOS and processor text is read into 256 bytes at most.
constexpr DWORD kTextBytes = 256;
constexpr uint64_t kKiBPerGiB = 1048576;

WideString ReadText(Registry& registry, const WCHAR* path, const WCHAR* name) {
    RegKeyHolder key(registry);
    if (key.Open(RegRoot::kLocalMachine, path) != kErrorSuccess) return {};
    return ReadRegString(registry, key.get(), name, kTextBytes);
}

}  // namespace

std::string ComputerLine(Registry& registry) {
    RegKeyHolder key(registry);
    if (key.Open(RegRoot::kLocalMachine, VWTEXT("HARDWARE\\DESCRIPTION\\System\\BIOS")) !=
        kErrorSuccess)
        return {};
    const WideString product =
        ReadRegString(registry, key.get(), VWTEXT("SystemProductName"), kTextBytes);
    // Without a product name there is no line, even when the maker or family is known.
    if (product.empty()) return {};
    const WideString maker =
        ReadRegString(registry, key.get(), VWTEXT("SystemManufacturer"), kTextBytes);
    const WideString family =
        ReadRegString(registry, key.get(), VWTEXT("SystemFamily"), kTextBytes);
    WideString text = maker.empty() ? product : maker + VWTEXT(" ") + product;
    // With maker "Foo" and product "Book 5", the family "Book" is already in the text and is
    // dropped, while "Office" gives "Foo Book 5, Office". The search is case-sensitive.
    if (!family.empty() && text.find(family) == WideString::npos) text += VWTEXT(", ") + family;
    return FormatText("computer: %ls", text.c_str());
}

std::string ProcessorLine(Registry& registry) {
    const WideString name =
        ReadText(registry, VWTEXT("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                 VWTEXT("ProcessorNameString"));
    return name.empty() ? std::string() : FormatText("cpu: %ls", name.c_str());
}

std::string MemoryLine(uint64_t kib) {
    const auto value = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    // 16777216 KiB prints as "16G" and 1572864 KiB (1.5 GiB) as "1536M". The first test also
    // catches 0, which has no remainder and would otherwise print as "0G".
    if (kib < kKiBPerGiB || kib % kKiBPerGiB != 0)
        return FormatText("mem: %lluM", value(kib / 1024));
    return FormatText("mem: %lluG", value(kib / kKiBPerGiB));
}

uint64_t MemoryKiB(SystemInfo& system) {
    if (const auto installed = system.InstalledMemoryKiB()) return *installed;
    return system.TotalPhysicalBytes() / 1024;
}

std::string OsLine(SystemInfo& system) {
    auto version = system.RtlVersion();
    if (!version) version = system.ReportedVersion();
    // When neither source knows the version, the line reads "0.0.0".
    const OsVersion v = version.value_or(OsVersion{});
    return FormatText("os: win, %u.%u.%u", v.major, v.minor, v.build);
}

void LogStartupReport(Registry& registry, SystemInfo& system, uint32_t processors) {
    // The whole list is built before the first line is logged.
    for (const std::string& line : {ComputerLine(registry), ProcessorLine(registry),
                                    MemoryLine(MemoryKiB(system)), OsLine(system)}) {
        // Registry text goes in as an argument, so a "%" in a product name is not taken as a
        // conversion.
        if (!line.empty()) logPrint("%s", line.c_str());
    }
    logPrint("%s", "arch: x64");
    const uint32_t flags = PrivateFlags();
    logPrint("%s", LogLevelLine(flags));
    logPrint("cpu = %u, simd = %s, ipp = %s", processors,
             (flags & kFlagSimdAllowed) ? "true" : "false",
             (flags & kFlagIppAllowed) ? "true" : "false");
}

}  // namespace vandrel::win
