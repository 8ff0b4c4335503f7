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

// The format checks of the log writers; the Windows build formats as C99
// says (mingw's own printf family, __USE_MINGW_ANSI_STDIO), not as the
// system's C runtime.
#if defined(__MINGW32__)
#define VANDREL_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define VANDREL_PRINTF_FORMAT printf
#endif

// Longest formatted text of one line; the rest is cut.
constexpr int kLogTextMax = 1023;

// Writes one line when a log file is open, else hands it to the fallback
// writer when one is installed; tests no level.
void logPrint(const char* format, ...) __attribute__((format(VANDREL_PRINTF_FORMAT, 1, 2)));
void logWriteLine(const char* format, va_list args);

// Where lines go while no log file is open: nowhere, unless the platform
// installs a writer (the Windows library sends them to the debugger). The
// writer formats the line itself. Null removes it.
using LogLineFallback = void (*)(const char* format, va_list args);
void SetLogLineFallback(LogLineFallback writer);

// True while a log file is open.
bool LogFileOpen();

// Installs `file` as the log (taking ownership) unless one is open; false when
// one is already open. `origin` is the monotonic start of elapsed-time stamps.
bool InstallLogFile(FILE* file, uint32_t origin);

// Closes the log; only for test fixtures and library unload.
void CloseLogFile();

}  // namespace vandrel

#define VLOG_AT(mask, ...)                                                 \
    do {                                                                   \
        if (::vandrel::LogClassOn(mask)) ::vandrel::logPrint(__VA_ARGS__); \
    } while (0)
#define VLOG_ERROR(...) VLOG_AT(::vandrel::kLogClassError, __VA_ARGS__)
#define VLOG_DEBUG(...) VLOG_AT(::vandrel::kLogClassDebug, __VA_ARGS__)
#define VLOG_DETAIL(...) VLOG_AT(::vandrel::kLogClassDetail, __VA_ARGS__)
#define VLOG_VERBOSE(...) VLOG_AT(::vandrel::kLogClassVerbose, __VA_ARGS__)
