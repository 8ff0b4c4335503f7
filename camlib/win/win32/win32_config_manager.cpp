#if defined(_WIN32)
#include "win/win32/win32_services.h"

namespace vandrel::win {

// Bound at first use and kept for the life of the process.
ConfigManager* Win32ConfigManager() {
    static ConfigManager* bound = BindConfigManager(Win32ModuleLoader()).release();
    return bound;
}

}  // namespace vandrel::win
#endif
