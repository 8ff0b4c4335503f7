#if defined(_WIN32)
#include "win/win32/library_entry.h"

#include "api/library/library_init.h"
#include "api/library/library_path.h"
#include "base/log.h"
#include "win/library_startup.h"
#include "win/registry_settings.h"
#include "win/utf16.h"
#include "win/win32/core_startup_hooks.h"
#include "win/win32/win32_services.h"

namespace vandrel::win {

// The core's own steps (the model table at load; the hot-plug watcher and the
// log at unload) run inside the Windows layer's start-up and shut-down.
void StartCameraLibrary(HINSTANCE module, SettingsRoot root) {
    SetLogLineFallback(&DebuggerLogLine);
    const auto self = reinterpret_cast<ModuleHandle>(module);
    SetOwnLibraryPath(NarrowUtf8(Win32ModuleLoader().FileName(self)));
    InitDll(Win32Services(), self, CoreStartupHooks());
    InstallRegistrySettings(Win32Registry(), root);
    LibraryLoad();
}

void StopCameraLibrary(bool processExit) {
    Shutdown(processExit);
    LibraryUnload(processExit ? UnloadThreads::kLeave : UnloadThreads::kSignal,
                  kUnloadThreadWaitMs);
}

}  // namespace vandrel::win
#endif
