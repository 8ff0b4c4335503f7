// The library's entry point: the start-up at process attach, the shut-down at
// process detach. Only the DLL holds it.
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/library_entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            ::DisableThreadLibraryCalls(instance);
            vandrel::win::StartCameraLibrary(instance, vandrel::win::SettingsRoot::kCameraLibrary);
            break;
        case DLL_PROCESS_DETACH:
            // A non-null `reserved`: the process is ending, not a FreeLibrary.
            vandrel::win::StopCameraLibrary(reserved != nullptr);
            break;
        default:
            break;
    }
    return TRUE;
}
#endif
