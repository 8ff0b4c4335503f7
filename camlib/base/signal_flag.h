#pragma once
// One-shot wake-up object of the stream machinery.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vandrel {

// Signal sets the flag to 1 and wakes one waiter; Wait sleeps until the flag
// is at least 1 and then clears it. Signals given while nobody waits collapse
// into one, which is what the grab and pipeline threads rely on.
class SignalFlag {
public:
    explicit SignalFlag(int initial = 0) : flag_(initial) {}
    SignalFlag(const SignalFlag&) = delete;
    SignalFlag& operator=(const SignalFlag&) = delete;

    void Signal();
    void Wait();
    // Waits at most `ms` milliseconds; true when a signal was consumed.
    bool WaitFor(uint32_t ms);
    // Sets the flag to `value` and wakes one waiter (used when a stream starts).
    void Set(int value);
    int Value() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    int flag_;
};

}  // namespace vandrel
