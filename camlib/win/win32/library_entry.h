#pragma once
// The camera library's start-up and shut-down inside a DLL that carries it
// (the library itself, and each plug-in built with the library's core): the
// steps of the DLL's entry point at process attach and detach.
#if defined(_WIN32)
#include <windows.h>

#include "win/registry_settings.h"

namespace vandrel::win {

// Process attach of the DLL `module`: log lines to the debugger until a log
// file opens, the DLL's own path (marker files lie beside it), the Windows
// start-up, the registry as the cameras' settings store under `root`, the
// core's load.
void StartCameraLibrary(HINSTANCE module, SettingsRoot root);
// Process detach; `processExit` when the process is ending (DllMain's
// reserved argument non-null), not a FreeLibrary: then the process's other
// threads are gone or frozen and are left alone; at a FreeLibrary they are
// told to end and waited for a bounded time, never joined under the loader
// lock.
void StopCameraLibrary(bool processExit);

}  // namespace vandrel::win
#endif
