#pragma once
// The seam for modules a plug-in looks for in its host process: one already
// loaded by its name (without a reference of its own), or one loaded by full
// path and freed again, and the two system folders such paths start from.
#include "win/module_binding.h"
#include "win/win_types.h"

namespace vandrel::win {

class ProcessModules {
  public:
    virtual ~ProcessModules() = default;
    // A module the process has already loaded (GetModuleHandleW); null when none.
    virtual ModuleHandle FindLoaded(const WCHAR* name) = 0;
    // Loads the module at a full path (no search); null on failure. The
    // caller frees it.
    virtual ModuleHandle LoadFromPath(const WCHAR* path) = 0;
    virtual void Free(ModuleHandle module) = 0;
    // An entry point of a module (GetProcAddress); null when missing.
    virtual ProcAddress Find(ModuleHandle module, const char* name) = 0;
    // The system folder and the Windows folder, without a trailing separator;
    // empty when unknown.
    virtual WideString SystemFolder() = 0;
    virtual WideString WindowsFolder() = 0;
};

}  // namespace vandrel::win
