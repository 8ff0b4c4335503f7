#pragma once
// The window-message seam: posting a message to a host's window
// (PostMessageW), bound by name from "User32.dll" once per process and kept
// for its life. Windows and messages are the host's own values, passed on
// unchanged.
#include <cstdint>
#include <mutex>

#include "win/module_binding.h"
#include "win/win_types.h"

namespace vandrel::win {

class WindowMessages {
  public:
    virtual ~WindowMessages() = default;
    // Makes the binding if it is not made yet; false when it cannot be made.
    virtual bool Bind() = 0;
    // Queues (message, wParam, lParam) for `window`; false when nothing was
    // queued (no binding, or the window is gone).
    virtual bool Post(void* window, UINT message, uintptr_t wParam, intptr_t lParam) = 0;
};

// PostMessageW of the system's "User32.dll", found through `loader` at the
// first Bind or Post. A failed binding is not tried again.
class PostMessageBinding final : public WindowMessages {
  public:
    explicit PostMessageBinding(ModuleLoader& loader) : loader_(loader) {}

    bool Bind() override;
    bool Post(void* window, UINT message, uintptr_t wParam, intptr_t lParam) override;

  private:
    ModuleLoader& loader_;
    std::once_flag once_;
    BoundTable<1> table_;
};

}  // namespace vandrel::win
