/*
 * Keeps values that hold for the whole process: the module handle and the host rule, both set by
 * SetServerModule, and the screen's DPI, measured on first use.
 */
#if defined(_WIN32)
#include "dshow/server/win32/module_values.h"

#include <atomic>
#include <mutex>

#include "dshow/server/host_rules.h"

namespace vandrel::dshow {
namespace {

std::atomic<HINSTANCE> g_module{nullptr};
std::atomic<bool> g_lenientHost{false};

bool HostIsLenient() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, and its end is the file name needed here.
    if (length == 0 || length >= MAX_PATH) return false;
    return IsLenientHost(win::WideView(path, length));
}

}  // namespace

void SetServerModule(HINSTANCE module) {
    g_module = module;
    g_lenientHost = HostIsLenient();
}

HINSTANCE ServerModule() {
    return g_module.load();
}

int PageDpi() {
    static std::once_flag once;
    // Stays 96 if no screen context can be had.
    static int dpi = 96;
    std::call_once(once, [] {
        if (HDC screen = ::GetDC(nullptr)) {
            dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
            ::ReleaseDC(nullptr, screen);
        }
    });
    return dpi;
}

bool LenientHost() {
    return g_lenientHost.load();
}

}  // namespace vandrel::dshow
#endif
