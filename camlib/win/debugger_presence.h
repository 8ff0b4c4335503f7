#pragma once
// Whether a debugger holds the process: the automatic GIGETIMEOUT mode keeps
// a network camera's connection in its long time-out while one does (so that
// stepping through the host does not drop the camera).
#include "win/module_binding.h"

namespace vandrel::win {

// "IsDebuggerPresent" of the system's base library, looked up by name at
// first use and kept; false when it cannot be found.
class DebuggerPresence {
  public:
    explicit DebuggerPresence(ModuleLoader& loader) : loader_(loader) {}
    bool Attached();

  private:
    ModuleLoader& loader_;
    bool looked_ = false;
    BOOL(VANDREL_WINAPI* present_)() = nullptr;
};

}  // namespace vandrel::win
