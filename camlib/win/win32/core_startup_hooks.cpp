/*
 * Gathers the addresses of the USB handle table's create and destroy functions and the network
 * engine's stop function; nothing is called here.
 */
#if defined(_WIN32)
#include "win/win32/core_startup_hooks.h"

#include "api/open/network_engine.h"
#include "win/usb_handle_table.h"

namespace vandrel::win {

StartupHooks CoreStartupHooks() {
    StartupHooks hooks;
    hooks.createUsbHandleTable = &CreateProcessUsbHandleTable;
    hooks.destroyUsbHandleTable = &DestroyProcessUsbHandleTable;
    hooks.stopNetworkEngine = &StopNetworkEngineWithin;
    return hooks;
}

}  // namespace vandrel::win
#endif
