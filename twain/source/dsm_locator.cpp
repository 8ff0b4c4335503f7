#include "twain/source/dsm_locator.h"

#include <utility>

namespace vandrel::twain {
namespace {

// The first manager already in the process.
win::ModuleHandle FindLoadedDsm(win::ProcessModules& modules) {
    for (const win::WCHAR* name : kDsmModuleNames)
        if (win::ModuleHandle module = modules.FindLoaded(name)) return module;
    return nullptr;
}

// The first manager that loads from the system folder, then the Windows
// folder, name by name. A folder the system does not name is skipped, so a
// bare name is never tried.
win::ModuleHandle LoadDsm(win::ProcessModules& modules) {
    const win::WideString folders[] = {modules.SystemFolder(), modules.WindowsFolder()};
    for (const win::WCHAR* name : kDsmModuleNames) {
        for (const win::WideString& folder : folders) {
            if (folder.empty()) continue;
            const win::WideString path = folder + VWTEXT("\\") + name;
            if (win::ModuleHandle module = modules.LoadFromPath(path.c_str())) return module;
        }
    }
    return nullptr;
}

}  // namespace

const win::WCHAR* const kDsmModuleNames[3] = {VWTEXT("twaindsm.dll"), VWTEXT("twain_64.dll"),
                                              VWTEXT("twain_32.dll")};

std::optional<DsmBinding> FindDsm(win::ProcessModules& modules) {
    win::ModuleHandle module = FindLoadedDsm(modules);
    win::ModuleHandle loaded = nullptr;
    if (!module) module = loaded = LoadDsm(modules);
    if (!module) return std::nullopt;
    // Bound before the check, so that a loaded module is freed either way.
    DsmBinding binding(modules, loaded,
                       reinterpret_cast<DsmEntryProc>(modules.Find(module, "DSM_Entry")));
    if (!binding.entry()) return std::nullopt;
    return std::optional<DsmBinding>(std::move(binding));
}

}  // namespace vandrel::twain
