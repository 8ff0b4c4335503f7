/*
 * Maps the time-out mode to the camera's switch value, asking the system about a debugger only in
 * automatic mode.
 */
#include "win/gige_timeout_mode.h"

namespace vandrel::win {

bool DebuggerPresence::Attached() {
    if (!looked_) {
        // Set before the lookup, so a failed one is not repeated; the debugger itself is queried
        // afresh on each call.
        looked_ = true;
        if (const ModuleHandle kernel = loader_.Load(VWTEXT("kernel32.dll")))
            present_ = reinterpret_cast<BOOL(VANDREL_WINAPI*)()>(
                loader_.Find(kernel, "IsDebuggerPresent"));
    }
    return present_ && present_() != 0;
}

std::optional<uint32_t> GigeTimeoutSwitch(uint32_t mode, DebuggerPresence& debugger) {
    switch (mode) {
        case 0:
            return debugger.Attached() ? 1u : 0u;
        case 1:
            return 0u;
        case 2:
            return 1u;
        default:
            return std::nullopt;
    }
}

}  // namespace vandrel::win
