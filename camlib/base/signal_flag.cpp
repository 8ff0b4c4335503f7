/*
 * Keeps one integer under a mutex and pairs it with a condition variable, so a signal given before
 * the wait is still found.
 */
#include "base/signal_flag.h"

#include <chrono>

namespace vandrel {

void SignalFlag::Signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flag_ = 1;
    }
    // Notified after the lock is released, so the woken thread need not block on the mutex again.
    cond_.notify_one();
}

void SignalFlag::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return flag_ >= 1; });
    flag_ = 0;
}

bool SignalFlag::WaitFor(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The flag is tested once more at the deadline; on a timeout it is left as it is.
    if (!cond_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return flag_ >= 1; })) return false;
    flag_ = 0;
    return true;
}

void SignalFlag::Set(int value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flag_ = value;
    }
    cond_.notify_one();
}

int SignalFlag::Value() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flag_;
}

}  // namespace vandrel
