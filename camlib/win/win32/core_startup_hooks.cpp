#if defined(_WIN32)
#include "win/win32/core_startup_hooks.h"

namespace vandrel::win {

// The USB handle table comes with the Windows USB transport; the network
// engine's bounded stop with the core's unload hook.
StartupHooks CoreStartupHooks() {
    return StartupHooks{};
}

}  // namespace vandrel::win
#endif
