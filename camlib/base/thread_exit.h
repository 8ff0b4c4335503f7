#pragma once
// The end of a library thread its owner lets go instead of joining. On
// Windows that owner may be the library's unload under the loader lock: the
// library is unmapped as soon as the owner returns, and a thread's normal
// exit needs the lock the owner holds. There a let-go thread signals its owner
// and parks in the same system call, running no further instruction of the
// library. Elsewhere the thread sets a signal and returns.
#include <cstdint>

#include "base/exit_signal.h"

namespace vandrel {

class ThreadExit {
  public:
    ThreadExit() = default;
    ThreadExit(const ThreadExit&) = delete;
    ThreadExit& operator=(const ThreadExit&) = delete;

    // On the thread, before anything else: takes what the owner waits on.
    void Attach();
    // On the thread, as its very last act once let go. On Windows it does not
    // return: the thread stays parked until the process ends.
    void Leave();
    // On the owner: waits at most `ms` for the thread to have left.
    bool WaitFor(uint32_t ms);

  private:
    ExitSignal left_;
    // On Windows: the event the owner waits on, and the one the thread parks on.
    void* handle_ = nullptr;
    void* park_ = nullptr;
};

}  // namespace vandrel
