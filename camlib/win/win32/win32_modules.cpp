#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

// System libraries are loaded from the system folder only: a library of the
// same name beside the host program must never be taken in their place.
HMODULE LoadSystemLibrary(const WCHAR* name) {
    if (HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return module;
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    // Systems without the search flag: the full path in the system folder.
    WCHAR folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    WideString path(folder, length);
    path += L"\\";
    path += name;
    return ::LoadLibraryW(path.c_str());
}

class Win32ModuleLoaderBody final : public ModuleLoader {
  public:
    ModuleHandle Load(const WCHAR* name) override {
        return reinterpret_cast<ModuleHandle>(LoadSystemLibrary(name));
    }
    ProcAddress Find(ModuleHandle module, const char* name) override {
        return reinterpret_cast<ProcAddress>(
            ::GetProcAddress(reinterpret_cast<HMODULE>(module), name));
    }
    // A path cut at 260 characters would name the wrong files: empty.
    WideString FileName(ModuleHandle module) override {
        WCHAR path[MAX_PATH];
        const ::DWORD length =
            ::GetModuleFileNameW(reinterpret_cast<HMODULE>(module), path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return {};
        return WideString(path, length);
    }
};

}  // namespace

ModuleLoader& Win32ModuleLoader() {
    static auto* body = new Win32ModuleLoaderBody;
    return *body;
}

}  // namespace vandrel::win
#endif
