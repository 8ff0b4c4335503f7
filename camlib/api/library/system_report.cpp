#include "api/library/system_report.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

#include "api/library/marker_log.h"
#include "base/log.h"
#include "base/simd_switches.h"
#include "base/text_file.h"

namespace vandrel {

uint32_t g_cpuCount = 1;

ReleaseNumbers ParseRelease(const char* release) {
    ReleaseNumbers r;
    const int n = sscanf(release, "%d.%d.%d", &r.major, &r.minor, &r.patch);
    r.parsed = n < 0 ? 0 : n;
    if (r.parsed < 1) r.major = 0;
    if (r.parsed < 2) r.minor = 0;
    if (r.parsed < 3) r.patch = 0;
    return r;
}

bool ReleaseAllowsZeroCopy(const ReleaseNumbers& r) {
    return r.parsed == 3 && (r.major > 4 || (r.major == 4 && r.minor > 5));
}

const char* LogLevelLine(uint32_t flags) {
    if (flags & kLogClassVerbose) return "log: verbose";
    if (flags & kLogClassDetail) return "log: detail";
    if (flags & kLogClassDebug) return "log: debug";
    if (flags & kLogClassError) return "log: error";
    return "log: none";
}

std::string MacMemoryLine(uint64_t bytes) {
    constexpr uint64_t kMiB = 1ull << 20, kGiB = 1ull << 30;
    if (bytes <= kMiB) return {};
    char line[64];
    if (bytes >= kGiB && (bytes & 0x3FFFFC00ull) == 0)
        snprintf(line, sizeof line, "mem: %lluG", static_cast<unsigned long long>(bytes / kGiB));
    else
        snprintf(line, sizeof line, "mem: %lluM", static_cast<unsigned long long>(bytes / kMiB));
    return line;
}

void LogSystemInfo(const std::string& libraryPath) {
    OpenMarkerLog(libraryPath);
    InitSimdSwitches();
    PutPrivateFlags(kFlagIppAllowed | kFlagSimdAllowed, 0);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    g_cpuCount = online > 0 ? static_cast<uint32_t>(online) : 1;

    utsname system{};
    uname(&system);
    const ReleaseNumbers release = ParseRelease(system.release);
    g_zeroCopySupported = ReleaseAllowsZeroCopy(release);
    if (!LogFileOpen()) return;

    const std::string cpu = ReadTextFile("/proc/cpuinfo", "model name");
    if (!cpu.empty()) logPrint("cpu: %s", cpu.c_str());
    const std::string mem = ReadTextFile("/proc/meminfo", "MemTotal");
    if (!mem.empty()) logPrint("mem: %s", mem.c_str());
    logPrint("os: %s %s", system.sysname, system.release);
    logPrint("arch: x64, %d.%d.%d, zerocopy = %s", release.major, release.minor, release.patch,
             g_zeroCopySupported ? "support" : "not support");
    const uint32_t flags = PrivateFlags();
    logPrint("%s", LogLevelLine(flags));
    logPrint("cpu = %u, simd = %s, ipp = %s", g_cpuCount, (flags & kFlagSimdAllowed) ? "true" : "false",
             (flags & kFlagIppAllowed) ? "true" : "false");
}

}  // namespace vandrel
