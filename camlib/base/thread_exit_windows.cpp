#include <windows.h>

#include "base/thread_exit.h"

namespace vandrel {

void ThreadExit::Attach() {
    HANDLE left = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE park = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (left && park) {
        handle_ = left;
        park_ = park;
        return;
    }
    if (left) CloseHandle(left);
    if (park) CloseHandle(park);
}

void ThreadExit::Leave() {
    // Without events of its own the owner waits for the signal: the old end,
    // kept only for a system that refused them.
    if (!handle_) {
        left_.Set();
        return;
    }
    // One system call sets the owner's event and parks this thread on one that
    // is never set: from the moment the owner can see the end, no instruction
    // of the library runs here again, and the thread's exit (which would need
    // the loader lock the owner holds) never begins. The parked thread holds
    // only its stack until the process ends.
    SignalObjectAndWait(static_cast<HANDLE>(handle_), static_cast<HANDLE>(park_), INFINITE, FALSE);
}

bool ThreadExit::WaitFor(uint32_t ms) {
    if (!handle_) return left_.WaitFor(ms);
    return WaitForSingleObject(static_cast<HANDLE>(handle_), ms) == WAIT_OBJECT_0;
}

}  // namespace vandrel
