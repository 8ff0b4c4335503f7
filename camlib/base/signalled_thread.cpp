/*
 * Runs a body on its own thread and holds that thread at the end until the owner has chosen how it
 * goes. Start creates a shared Ending, the thread reports there when the body is done, and Join or
 * EndWithin posts the choice.
 */
#include "base/signalled_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/thread_exit.h"

namespace vandrel {

// What the thread shares with its owner; a let-go thread keeps it alive.
struct SignalledThread::Ending {
    enum class Choice { None, Join, LetGo };

    std::mutex mutex;
    std::condition_variable changed;
    bool bodyDone = false;
    Choice choice = Choice::None;
    ThreadExit exit;

    void Choose(Choice c) {
        std::lock_guard<std::mutex> lock(mutex);
        choice = c;
        changed.notify_all();
    }
    // On the thread once its body is done.
    Choice AwaitChoice() {
        std::unique_lock<std::mutex> lock(mutex);
        bodyDone = true;
        changed.notify_all();
        // A choice made while the body was still running is found here at once.
        changed.wait(lock, [this] { return choice != Choice::None; });
        return choice;
    }
    bool BodyDoneWithin(uint32_t ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return bodyDone; });
    }
};

SignalledThread::~SignalledThread() {
    Join();
}

// The previous thread must be joined or let go first: assigning over a joinable std::thread
// terminates the process.
void SignalledThread::Start(std::function<void()> body) {
    auto ending = std::make_shared<Ending>();
    thread_ = std::thread([ending, body = std::move(body)]() mutable {
        ending->exit.Attach();
        body();
        body = nullptr;  // its captures go while the owner surely waits
        if (ending->AwaitChoice() == Ending::Choice::LetGo) ending->exit.Leave();
    });
    ending_ = std::move(ending);
}

void SignalledThread::Join() {
    if (!thread_.joinable()) return;
    ending_->Choose(Ending::Choice::Join);
    thread_.join();
}

bool SignalledThread::EndWithin(uint32_t ms) {
    if (!thread_.joinable()) return true;
    // Detached first, so the destructor's Join finds nothing to wait for, even when this returns
    // false.
    thread_.detach();
    ending_->Choose(Ending::Choice::LetGo);
    const auto start = std::chrono::steady_clock::now();
    if (!ending_->BodyDoneWithin(ms)) return false;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    // Both waits share one budget: with ms = 100 and a body that took 30, the exit gets 70.
    const uint32_t left = spent >= ms ? 0 : ms - static_cast<uint32_t>(spent);
    return ending_->exit.WaitFor(left);
}

}  // namespace vandrel
