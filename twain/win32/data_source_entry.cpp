// The data source's entry points: DllMain (the camera library's start-up,
// the one CDataSource, the screen values), DS_Entry and the main dialog's
// procedure, all on the one object.
#if defined(_WIN32)
#include <windows.h>

#include <new>
#include <type_traits>

#include "twain/source/data_source.h"
#include "twain/source/host_quirks.h"
#include "twain/win32/camera_device_factory.h"
#include "twain/win32/win32_dialog_windows.h"
#include "twain/win32/win32_save_file_dialog.h"
#include "win/win32/library_entry.h"
#include "win/win32/win32_plugin_seams.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {
namespace {

CDataSource* g_source = nullptr;

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_source) return FALSE;
    try {
        return g_source->OnMainDialogMessage(
            {reinterpret_cast<WindowHandle>(window), message, wParam, lParam});
    } catch (...) {
        return FALSE;
    }
}

// The seams live as long as the process: a window may still call in late.
SourceServices& Services(HINSTANCE module) {
    static auto* dialogs = new Win32DialogWindows(module, &MainDialogProc);
    static auto* saveDialog = new Win32SaveFileDialog;
    static auto* services = new SourceServices{win::Win32GlobalMemory(),
                                               win::Win32Registry(),
                                               win::Win32ProcessModules(),
                                               win::Win32BinaryFiles(),
                                               *dialogs,
                                               *saveDialog};
    return *services;
}

SourceHost ReadHost() {
    SourceHost host;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) host.hostExecutable = HostExecutableName(path);
    int dotsPerInch = 96;
    if (HDC screen = ::GetDC(nullptr)) {
        dotsPerInch = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
    }
    host.display = MetricsForScreen(::GetSystemMetrics(SM_CYSCREEN), dotsPerInch);
    return host;
}

bool Attach(HINSTANCE module) {
    ::DisableThreadLibraryCalls(module);
    win::StartCameraLibrary(module, win::SettingsRoot::kTwainSource);
    try {
        g_source = new CDataSource(Services(module), CameraDeviceFactory(g_source), ReadHost());
    } catch (...) {
        g_source = nullptr;
    }
    return g_source != nullptr;
}

// At FreeLibrary the connection and the table go; windows are left to the
// application's thread. At process exit nothing is closed.
void Detach(bool processExit) {
    if (!processExit) delete g_source;
    g_source = nullptr;
    win::StopCameraLibrary(processExit);
}

}  // namespace
}  // namespace vandrel::twain

using vandrel::twain::TW_IDENTITY;
using vandrel::twain::TW_MEMREF;
using vandrel::twain::TW_UINT16;
using vandrel::twain::TW_UINT32;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            return vandrel::twain::Attach(instance) ? TRUE : FALSE;
        case DLL_PROCESS_DETACH:
            // A non-null `reserved`: the process is ending, not a FreeLibrary.
            vandrel::twain::Detach(reserved != nullptr);
            break;
        default:
            break;
    }
    return TRUE;
}

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                              TW_MEMREF data) {
    using namespace vandrel::twain;
    static_assert(std::is_same_v<decltype(&DS_Entry), DsEntryProc>);
    return g_source ? g_source->Entry(origin, dg, dat, msg, data) : TWRC_FAILURE;
}
#endif
