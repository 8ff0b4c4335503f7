#pragma once
// The one diagnostic log of the process. Writers test the level first (one
// mask test), so a disabled line costs no formatting:
//
//     VLOG_DEBUG("%s: %u", "PL_SetExpoTime", value);
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "base/private_flags.h"

namespace vandrel {

// Longest formatted text of one line; the rest is cut.
constexpr int kLogTextMax = 1023;

// Writes one line when a log file is open; tests no level.
void logPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWriteLine(const char* format, va_list args);

// True while a log file is open.
bool LogFileOpen();

// Installs `file` as the log (taking ownership) unless one is open; false when
// one is already open. `origin` is the monotonic start of elapsed-time stamps.
bool InstallLogFile(FILE* file, uint32_t origin);

// Closes the log; only for test fixtures and library unload.
void CloseLogFile();

}  // namespace vandrel

#define VLOG_AT(mask, ...)                                           \
    do {                                                             \
        if (::vandrel::LogClassOn(mask)) ::vandrel::logPrint(__VA_ARGS__); \
    } while (0)
#define VLOG_ERROR(...) VLOG_AT(::vandrel::kLogClassError, __VA_ARGS__)
#define VLOG_DEBUG(...) VLOG_AT(::vandrel::kLogClassDebug, __VA_ARGS__)
#define VLOG_DETAIL(...) VLOG_AT(::vandrel::kLogClassDetail, __VA_ARGS__)
#define VLOG_VERBOSE(...) VLOG_AT(::vandrel::kLogClassVerbose, __VA_ARGS__)
