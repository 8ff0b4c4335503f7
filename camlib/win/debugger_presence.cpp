/*
 * Looks the function up once; looked_ is set before the attempt, so a failed lookup is not
 * repeated.
 */
#include "win/debugger_presence.h"

namespace vandrel::win {

bool DebuggerPresence::Attached() {
    if (!looked_) {
        looked_ = true;
        if (const ModuleHandle kernel = loader_.Load(VWTEXT("kernel32.dll")))
            present_ = reinterpret_cast<BOOL(VANDREL_WINAPI*)()>(
                loader_.Find(kernel, "IsDebuggerPresent"));
    }
    return present_ && present_() != 0;
}

}  // namespace vandrel::win
