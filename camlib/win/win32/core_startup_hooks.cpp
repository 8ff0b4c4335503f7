#if defined(_WIN32)
#include "win/win32/core_startup_hooks.h"

#include "api/open/network_engine.h"

namespace vandrel::win {

// The USB handle table comes with the Windows USB transport.
StartupHooks CoreStartupHooks() {
    StartupHooks hooks;
    hooks.stopNetworkEngine = &StopNetworkEngineWithin;
    return hooks;
}

}  // namespace vandrel::win
#endif
