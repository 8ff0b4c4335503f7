#pragma once
// The thread seam: library threads started and ended by handle, the calling
// thread's system id and its priority.
#include <functional>

#include "win/win_types.h"

namespace vandrel::win {

class Threads {
  public:
    virtual ~Threads() = default;
    // Runs `body` on a new thread; its handle, or null when none can start.
    virtual Handle Start(std::function<void()> body) = 0;
    // Waits for the thread to end, then closes its handle. Never under the
    // loader lock: a thread's exit needs that lock.
    virtual void Join(Handle thread) = 0;
    // Closes the handle without waiting; the thread runs on by itself.
    virtual void Release(Handle thread) = 0;
    virtual DWORD CurrentThreadId() = 0;
    // Lowers the calling thread to idle priority, so that it never competes
    // with real work.
    virtual void SetCurrentPriorityIdle() = 0;
};

}  // namespace vandrel::win
