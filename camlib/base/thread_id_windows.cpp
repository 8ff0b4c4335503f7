/*
 * Gets the calling thread's id through the Win32 thread service.
 */
#include "base/clock.h"
#include "win/win32/win32_services.h"

namespace vandrel {

uint32_t CurrentThreadId() {
    return win::Win32Threads().CurrentThreadId();
}

}  // namespace vandrel
