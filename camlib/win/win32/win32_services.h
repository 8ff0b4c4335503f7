#pragma once
// The Win32 bodies of every system seam, bundled for the DLL. The objects
// live as long as the process (a thread left running at unload may still
// reach them).
#if defined(_WIN32)
#include "win/config_manager.h"
#include "win/services.h"

namespace vandrel::win {

WinServices& Win32Services();

// Each seam's Win32 body.
Registry& Win32Registry();
DeviceIo& Win32DeviceIo();
Events& Win32Events();
Clock& Win32Clock();
ModuleLoader& Win32ModuleLoader();
DebugOutput& Win32DebugOutput();
Files& Win32Files();
SystemInfo& Win32SystemInfo();
Threads& Win32Threads();
DeviceInventory& Win32DeviceInventory();
// The configuration manager bound by name once per process; null when it is missing.
ConfigManager* Win32ConfigManager();

}  // namespace vandrel::win
#endif
