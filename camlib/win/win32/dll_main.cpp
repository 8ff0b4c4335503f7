// The library's entry point: the start-up at process attach, the shut-down at
// process detach. Only the DLL holds it.
#if defined(_WIN32)
#include <windows.h>

#include "api/library/library_init.h"
#include "api/library/library_path.h"
#include "base/log.h"
#include "win/library_startup.h"
#include "win/registry_settings.h"
#include "win/utf16.h"
#include "win/win32/core_startup_hooks.h"
#include "win/win32/win32_services.h"

// The core's own steps (the model table at load; the hot-plug watcher and the
// log at unload) run inside the Windows layer's start-up and shut-down. No
// thread is joined at detach: that runs under the loader lock, which a
// thread's exit needs.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    using namespace vandrel;
    switch (reason) {
        case DLL_PROCESS_ATTACH: {
            ::DisableThreadLibraryCalls(instance);
            // Lines logged before a marker file opens a log, or without one,
            // go to the debugger.
            SetLogLineFallback(&win::DebuggerLogLine);
            const auto self = reinterpret_cast<win::ModuleHandle>(instance);
            SetOwnLibraryPath(win::NarrowUtf8(win::Win32ModuleLoader().FileName(self)));
            win::InitDll(win::Win32Services(), self, win::CoreStartupHooks());
            win::InstallRegistrySettings(win::Win32Registry(), win::SettingsRoot::kCameraLibrary);
            LibraryLoad();
            break;
        }
        case DLL_PROCESS_DETACH: {
            // A non-null `reserved`: the process is ending, not a FreeLibrary;
            // its other threads are gone or frozen and are left alone.
            const bool processExit = reserved != nullptr;
            win::Shutdown(processExit);
            LibraryUnload(processExit ? UnloadThreads::kLeave : UnloadThreads::kSignal,
                          win::kUnloadThreadWaitMs);
            break;
        }
        default:
            break;
    }
    return TRUE;
}
#endif
