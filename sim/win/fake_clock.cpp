/*
 * Keeps time in atomics that tests and callers move, so Sleep adds to the tick and returns without
 * waiting. One condition variable serves both sides of a held counter: readers announce themselves
 * through waiting_, and ReleaseCounter wakes them.
 */
#include "sim/win/fake_clock.h"

#include <chrono>

namespace vandrel::winsim {

uint64_t FakeClock::Sleeps(win::DWORD ms) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = sleeps_.find(ms);
    return it == sleeps_.end() ? 0 : it->second;
}

void FakeClock::HoldCounter() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void FakeClock::ReleaseCounter() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    cond_.notify_all();
}

bool FakeClock::WaitForHeldQuery(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return waiting_ > 0; });
}

int64_t FakeClock::PerformanceCounter() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (held_) {
            ++waiting_;
            // Wakes WaitForHeldQuery, which waits for waiting_ to rise above zero.
            cond_.notify_all();
            cond_.wait(lock, [this] { return !held_; });
            --waiting_;
        }
    }
    ++queries_;
    // fetch_add returns the old value, so the step is added again: from 0 with step 1000, the
    // first query returns 1000.
    return counter_.fetch_add(step_.load()) + step_.load();
}

int64_t FakeClock::PerformanceFrequency() {
    journal_.Add("clock.frequency");
    return frequency_.load();
}

void FakeClock::Sleep(win::DWORD ms) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++sleeps_[ms];
    }
    tick_ += ms;
}

}  // namespace vandrel::winsim
