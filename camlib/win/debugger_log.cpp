/*
 * Builds one bounded debugger line: a tick count of 3,723,004 on thread 7 gives the prefix
 * "#:[1:02:03.004][7]".
 */
#include "win/debugger_log.h"

#include <cstdio>
#include <cstring>

namespace vandrel::win {

std::string DebuggerLine(uint64_t tickMs, DWORD threadId, const char* message) {
    char prefix[96];
    const int n = snprintf(prefix, sizeof prefix, "#:[%llu:%02u:%02u.%03u][%u]",
                           static_cast<unsigned long long>(tickMs / 3600000),
                           static_cast<unsigned>(tickMs / 60000 % 60),
                           static_cast<unsigned>(tickMs / 1000 % 60),
                           static_cast<unsigned>(tickMs % 1000), threadId);
    std::string line(prefix, n > 0 ? static_cast<size_t>(n) : 0);
    // That 18-character prefix leaves 2028 for the message. The prefix is always far shorter than
    // the limit, so the subtraction cannot wrap.
    const size_t room = kDebuggerTextBytes - 1 - line.size() - 1;  // the NUL, then the "\n"
    const char* text = message ? message : "";
    // strnlen stops at the room left, so a longer message is cut and not read beyond that point.
    line.append(text, strnlen(text, room));
    line.push_back('\n');
    return line;
}

}  // namespace vandrel::win
