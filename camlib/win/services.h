#pragma once
// Every system seam of the Windows layer in one bundle: the DLL hands the
// Win32 bodies (win32/win32_services.h), native tests the fakes of sim/win.
#include "win/clock.h"
#include "win/debug_output.h"
#include "win/device_inventory.h"
#include "win/device_io.h"
#include "win/events.h"
#include "win/files.h"
#include "win/module_binding.h"
#include "win/registry.h"
#include "win/system_info.h"
#include "win/threads.h"

namespace vandrel::win {

struct WinServices {
    Registry& registry;
    DeviceIo& devices;
    Events& events;
    Clock& clock;
    ModuleLoader& modules;
    DebugOutput& debug;
    Files& files;
    SystemInfo& system;
    Threads& threads;
    DeviceInventory& inventory;
};

}  // namespace vandrel::win
