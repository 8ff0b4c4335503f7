/*
 * Gathers the Win32 seam objects into one bundle at first use; the initializers must stand in the
 * order WinServices takes them.
 */
#if defined(_WIN32)
#include "win/win32/win32_services.h"

namespace vandrel::win {

WinServices& Win32Services() {
    static WinServices* services = new WinServices{
        Win32Registry(),     Win32DeviceIo(),       Win32Events(), Win32Clock(),
        Win32ModuleLoader(), Win32DebugOutput(),    Win32Files(),  Win32SystemInfo(),
        Win32Threads(),      Win32DeviceInventory()};
    return *services;
}

}  // namespace vandrel::win
#endif
