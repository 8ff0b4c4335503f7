#if defined(_WIN32)
#include "win/win32/win32_services.h"
#include "win/window_messages.h"

namespace vandrel::win {

WindowMessages& Win32WindowMessages() {
    // The binding lives as long as the process (a library thread may still
    // post at unload).
    static auto* body = new PostMessageBinding(Win32ModuleLoader());
    return *body;
}

}  // namespace vandrel::win
#endif
