#pragma once
// The network camera's time-out switch of the GIGETIMEOUT option: 1 off, 2
// on, 0 automatic, which switches the camera's own time-out on only while a
// debugger holds the process (so that stepping through the host does not
// drop the camera).
#include <cstdint>
#include <optional>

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

// The value of camera parameter 60 for `mode`; empty above 2.
std::optional<uint32_t> GigeTimeoutSwitch(uint32_t mode, DebuggerPresence& debugger);

}  // namespace vandrel::win
