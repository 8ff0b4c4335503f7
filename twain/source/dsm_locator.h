#pragma once
// Finding the data source manager to notify: the one the process already has
// loaded, else one loaded by its full path from the system or the Windows
// folder, never by a bare name that the search order would resolve.
#include <optional>

#include "twain/protocol/twain_protocol.h"
#include "win/process_modules.h"

namespace vandrel::twain {

// The manager's entry point, with the module it came from; a module this
// binding loaded is freed when the binding goes.
class DsmBinding {
  public:
    DsmBinding(win::ProcessModules& modules, win::ModuleHandle loaded, DsmEntryProc entry)
        : modules_(modules), loaded_(loaded), entry_(entry) {}
    ~DsmBinding() {
        if (loaded_) modules_.Free(loaded_);
    }
    DsmBinding(DsmBinding&& other) noexcept
        : modules_(other.modules_), loaded_(other.loaded_), entry_(other.entry_) {
        other.loaded_ = nullptr;
    }
    DsmBinding(const DsmBinding&) = delete;
    DsmBinding& operator=(const DsmBinding&) = delete;
    DsmBinding& operator=(DsmBinding&&) = delete;

    DsmEntryProc entry() const { return entry_; }

  private:
    win::ProcessModules& modules_;
    win::ModuleHandle loaded_;  // null for a module the host loaded
    DsmEntryProc entry_;
};

// The manager's module names, in the order they are looked for.
extern const win::WCHAR* const kDsmModuleNames[3];

// The manager and its "DSM_Entry"; empty when no manager is found or the one
// found has no such entry.
std::optional<DsmBinding> FindDsm(win::ProcessModules& modules);

}  // namespace vandrel::twain
