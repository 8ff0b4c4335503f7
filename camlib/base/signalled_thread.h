#pragma once
// A library thread that sets an exit signal as its very last act, so that it
// can be ended two ways: joined (where the caller may wait for a thread's
// exit), or told to end by its owner and waited for, bounded, through the
// signal and then let go (the library's unload under the Windows loader lock,
// where a join would wait for the lock the exiting thread needs).
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/exit_signal.h"

namespace vandrel {

class SignalledThread {
  public:
    SignalledThread() = default;
    // A thread still attached is joined.
    ~SignalledThread();
    SignalledThread(const SignalledThread&) = delete;
    SignalledThread& operator=(const SignalledThread&) = delete;

    // Runs `body` on a new thread; throws std::system_error as std::thread.
    void Start(std::function<void()> body);
    // A thread is attached (started and neither joined nor let go).
    bool Attached() const { return thread_.joinable(); }
    // The calling thread is this one.
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

    void Join();
    // Waits at most `ms` for the exit signal, then lets the thread go without
    // joining it. True when it had ended; false when it may still run, so
    // that whatever it uses must stay (the signal itself is shared with it).
    bool EndWithin(uint32_t ms);

  private:
    std::thread thread_;
    std::shared_ptr<ExitSignal> exited_;
};

}  // namespace vandrel
