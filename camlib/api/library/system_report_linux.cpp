// The Linux library's start-up steps and its system report, from uname and /proc.
#include <sys/utsname.h>

#include "api/library/marker_log.h"
#include "api/library/system_report.h"
#include "base/log.h"
#include "base/processors.h"
#include "base/simd_switches.h"
#include "base/text_file.h"

namespace vandrel {

void LogSystemInfo(const std::string& libraryPath) {
    // The result is not needed here: LogFileOpen() below decides about the report, and the steps
    // in between run with or without a log.
    OpenMarkerLog(libraryPath);
    InitSimdSwitches();
    PutPrivateFlags(kFlagIppAllowed | kFlagSimdAllowed, 0);
    g_cpuCount = OnlineProcessorCount();

    // Zeroed, so that a failed uname leaves an empty release, which parses to 0 numbers and turns
    // zero copy off.
    utsname system{};
    uname(&system);
    const ReleaseNumbers release = ParseRelease(system.release);
    g_zeroCopySupported = ReleaseAllowsZeroCopy(release);
    // Everything above sets state the library uses later; everything below only writes lines.
    if (!LogFileOpen()) return;

    const std::string cpu = ReadTextFile("/proc/cpuinfo", "model name");
    if (!cpu.empty()) logPrint("cpu: %s", cpu.c_str());
    const std::string mem = ReadTextFile("/proc/meminfo", "MemTotal");
    if (!mem.empty()) logPrint("mem: %s", mem.c_str());
    logPrint("os: %s %s", system.sysname, system.release);
    // Release "5.4.0-generic" prints 5.4.0 and "support"; "6.1" prints 6.1.0 and "not support", as
    // only two numbers were read.
    logPrint("arch: x64, %d.%d.%d, zerocopy = %s", release.major, release.minor, release.patch,
             g_zeroCopySupported ? "support" : "not support");
    // Read once, so the level line and the switches line describe the same flags word.
    const uint32_t flags = PrivateFlags();
    logPrint("%s", LogLevelLine(flags));
    logPrint("cpu = %u, simd = %s, ipp = %s", g_cpuCount,
             (flags & kFlagSimdAllowed) ? "true" : "false",
             (flags & kFlagIppAllowed) ? "true" : "false");
}

}  // namespace vandrel
