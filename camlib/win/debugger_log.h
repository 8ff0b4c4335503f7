#pragma once
// Log lines for the debugger while no log file is open.
#include <cstdint>
#include <string>

#include "win/win_types.h"

namespace vandrel::win {

// The message and the line each fit a buffer of this many bytes.
constexpr size_t kDebuggerTextBytes = 2048;

// "#:[h:mm:ss.mmm][thread]message\n" with the hours, minutes, seconds and
// milliseconds of `tickMs` since the system started (hours not wrapped). A
// line that would not fit loses the end of its message, never its "\n".
std::string DebuggerLine(uint64_t tickMs, DWORD threadId, const char* message);

}  // namespace vandrel::win
