/*
 * Runs real threads behind numeric handles. Start files a thread under running_; Join takes it out
 * and waits for it, while Release moves it to released_, to be joined later by JoinReleased or the
 * destructor.
 */
#include "sim/win/fake_threads.h"

namespace vandrel::winsim {

FakeThreads::~FakeThreads() {
    JoinReleased();
    std::map<uintptr_t, std::thread> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running.swap(running_);
    }
    // Joined outside the lock, since a body still running may need the mutex, for example in
    // CurrentThreadId. A body that does not end blocks the destructor here.
    for (auto& [id, thread] : running) thread.join();
}

void FakeThreads::JoinReleased() {
    std::vector<std::thread> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(released_);
    }
    for (std::thread& thread : released) thread.join();
}

win::Handle FakeThreads::Start(std::function<void()> body) {
    journal_.Add("threads.start");
    if (failStart_) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    const uintptr_t id = next_++;
    // The lock is held until the thread is filed, so its handle is known before Start returns it.
    running_.emplace(id, std::thread(std::move(body)));
    ++started_;
    return reinterpret_cast<win::Handle>(id);
}

void FakeThreads::Join(win::Handle thread) {
    journal_.Add("threads.join");
    std::thread joined;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = running_.find(reinterpret_cast<uintptr_t>(thread));
        // An unknown handle, or one already joined or released, is ignored.
        if (it == running_.end()) return;
        joined = std::move(it->second);
        running_.erase(it);
    }
    joined.join();
}

void FakeThreads::Release(win::Handle thread) {
    journal_.Add("threads.release");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = running_.find(reinterpret_cast<uintptr_t>(thread));
    if (it == running_.end()) return;
    released_.push_back(std::move(it->second));
    running_.erase(it);
}

win::DWORD FakeThreads::CurrentThreadId() {
    if (const win::DWORD id = fixedId_.load()) return id;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = ids_.emplace(std::this_thread::get_id(), 0);
    // The size already includes the new entry, so the first thread to ask gets 1 and the next 2.
    if (added) it->second = static_cast<win::DWORD>(ids_.size());
    return it->second;
}

void FakeThreads::SetCurrentPriorityIdle() {
    ++idleCalls_;
    journal_.Add("threads.idle");
}

}  // namespace vandrel::winsim
