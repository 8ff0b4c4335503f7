/*
 * Finds, loads and frees modules of the host process, looks up their entry points and names the
 * system and Windows folders. A handle from LoadFromPath holds a reference that Free gives back,
 * while one from FindLoaded holds none and must not be freed.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_plugin_seams.h"

namespace vandrel::win {
namespace {

HMODULE Native(ModuleHandle module) {
    return reinterpret_cast<HMODULE>(module);
}

// A folder cut at MAX_PATH would name the wrong files: empty.
template <typename Query>
WideString Folder(Query query) {
    WCHAR folder[MAX_PATH];
    const UINT length = query(folder, MAX_PATH);
    // On success the length leaves out the terminator, e.g. 19 for C:\Windows\system32; when the
    // buffer is too small it is the size needed, hence the upper test.
    if (length == 0 || length >= MAX_PATH) return {};
    return WideString(folder, length);
}

class Win32ProcessModulesBody final : public ProcessModules {
  public:
    ModuleHandle FindLoaded(const WCHAR* name) override {
        // A null name gives the module of the host program itself.
        return reinterpret_cast<ModuleHandle>(::GetModuleHandleW(name));
    }
    // A full path: the search order never takes part.
    ModuleHandle LoadFromPath(const WCHAR* path) override {
        return reinterpret_cast<ModuleHandle>(
            ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    }
    void Free(ModuleHandle module) override { ::FreeLibrary(Native(module)); }
    ProcAddress Find(ModuleHandle module, const char* name) override {
        return reinterpret_cast<ProcAddress>(::GetProcAddress(Native(module), name));
    }
    WideString SystemFolder() override { return Folder(::GetSystemDirectoryW); }
    WideString WindowsFolder() override { return Folder(::GetWindowsDirectoryW); }
};

}  // namespace

ProcessModules& Win32ProcessModules() {
    static auto* body = new Win32ProcessModulesBody;
    return *body;
}

}  // namespace vandrel::win
#endif
