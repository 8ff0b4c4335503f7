#pragma once
// The short system report written at load when a marker file opened the log.
#include <cstdint>
#include <string>

#include "base/kernel_features.h"

namespace vandrel {

// Processors online at load; the pipeline sizes its workers from it.
extern uint32_t g_cpuCount;

struct ReleaseNumbers {
    int major = 0, minor = 0, patch = 0;
    int parsed = 0;  // how many of the three numbers were read
};

ReleaseNumbers ParseRelease(const char* release);
bool ReleaseAllowsZeroCopy(const ReleaseNumbers& r);

// "log: verbose" ... "log: none" for a private-flags word.
const char* LogLevelLine(uint32_t flags);

// macOS memory line: "mem: %lluG" when the size is whole GiB, else "mem: %lluM";
// empty at or below 1 MiB.
std::string MacMemoryLine(uint64_t bytes);

// The Linux library's load-time steps (system_report_linux.cpp): marker log,
// SIMD switches, processor count, zero-copy test and the report lines
// (written only when a marker opened the log).
void LogSystemInfo(const std::string& libraryPath);

}  // namespace vandrel
