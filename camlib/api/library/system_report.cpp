/*
 * Turns raw system values into report text and decides from the kernel release whether zero copy
 * may be used.
 */
#include "api/library/system_report.h"

#include <cstdio>

#include "base/log.h"

namespace vandrel {

// Readers that come before LogSystemInfo get 1, not 0.
uint32_t g_cpuCount = 1;

ReleaseNumbers ParseRelease(const char* release) {
    ReleaseNumbers r;
    const int n = sscanf(release, "%d.%d.%d", &r.major, &r.minor, &r.patch);
    // sscanf gives a negative count for an empty string; it is stored as 0 numbers read.
    r.parsed = n < 0 ? 0 : n;
    if (r.parsed < 1) r.major = 0;
    if (r.parsed < 2) r.minor = 0;
    if (r.parsed < 3) r.patch = 0;
    return r;
}

bool ReleaseAllowsZeroCopy(const ReleaseNumbers& r) {
    // Needs all three numbers and at least 4.6: "4.6.0" passes, "4.5.9" and "6.1" do not.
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
    // The mask ignores a remainder below 1 KiB: 8589934592 gives "mem: 8G", 1610612736 gives "mem:
    // 1536M".
    if (bytes >= kGiB && (bytes & 0x3FFFFC00ull) == 0)
        snprintf(line, sizeof line, "mem: %lluG", static_cast<unsigned long long>(bytes / kGiB));
    else
        snprintf(line, sizeof line, "mem: %lluM", static_cast<unsigned long long>(bytes / kMiB));
    return line;
}

}  // namespace vandrel
