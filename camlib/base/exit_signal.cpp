/*
 * Keeps a flag under a mutex that stays set until Reset, so a wait that begins after Set returns
 * at once.
 */
#include "base/exit_signal.h"

#include <chrono>

namespace vandrel {

void ExitSignal::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    // Notified with the mutex held, so no waiter returns before this call is done.
    cond_.notify_all();
}

void ExitSignal::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool ExitSignal::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool ExitSignal::WaitFor(uint32_t ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

}  // namespace vandrel
