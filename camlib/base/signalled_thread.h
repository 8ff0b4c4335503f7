#pragma once
// A library thread that can be ended two ways: joined (where the caller may
// wait for a thread's exit), or told to end by its owner and waited for,
// bounded, then let go (the library's unload under the Windows loader lock,
// where a join would wait for the lock the exiting thread needs). Once its
// body is done the thread waits for its owner's choice, so that a let-go
// thread leaves the way `ThreadExit` says and never returns into a library
// that is already gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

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
    // Waits at most `ms` for the thread to end, letting it go without joining
    // it. True when it had ended; false when it may still run, so that
    // whatever it uses must stay (what it shares with its owner stays with it).
    bool EndWithin(uint32_t ms);

  private:
    struct Ending;
    std::thread thread_;
    std::shared_ptr<Ending> ending_;
};

}  // namespace vandrel
