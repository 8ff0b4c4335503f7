#pragma once
// Set by a thread as its very last act. The library's unload under the
// loader lock may not join a thread (the thread's exit needs that lock), so it
// tells the thread to end and waits, bounded, for this signal instead.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vandrel {

class ExitSignal {
  public:
    ExitSignal() = default;
    ExitSignal(const ExitSignal&) = delete;
    ExitSignal& operator=(const ExitSignal&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most `ms` milliseconds; true when the signal is set.
    bool WaitFor(uint32_t ms) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cond_;
    bool set_ = false;
};

}  // namespace vandrel
