/*
 * Keeps one camera's threads in fixed slots, each holding the thread object, its id and an exists
 * flag. Start fills a slot through the given spawner, the new thread stores its own id before the
 * body runs, and Join waits for it and resets all three. Runs, AnyRuns and IsCurrent read only the
 * atomics, never the std::thread.
 */
#include "api/camera/stream_threads.h"

#include <pthread.h>
#include <sched.h>

#include <exception>
#include <system_error>

namespace vandrel {

bool SpawnStdThread(std::thread& slot, std::function<void()> body) {
    try {
        // The slot must not hold a joinable thread: move assignment onto one calls std::terminate.
        slot = std::thread(std::move(body));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

StreamThreads::~StreamThreads() {
    for (size_t i = 0; i < kStreamThreadCount; ++i) Join(static_cast<StreamThread>(i));
}

bool StreamThreads::Start(StreamThread kind, ThreadSpawner spawner, std::function<void()> body) {
    Slot& slot = Of(kind);
    auto run = [&slot, body = std::move(body)] {
        slot.id.store(std::this_thread::get_id());
        body();
    };
    if (!spawner(slot.thread, std::move(run))) return false;
    // Set only after a successful spawn. It stays true after the body returns, until Join clears
    // it.
    slot.exists.store(true);
    return true;
}

bool StreamThreads::Join(StreamThread kind) {
    Slot& slot = Of(kind);
    if (!slot.thread.joinable()) return false;
    slot.thread.join();
    slot.thread = std::thread();
    slot.exists.store(false);
    // The system may reuse a finished thread's id, so a stale one could make IsCurrent match a
    // stranger.
    slot.id.store(std::thread::id());
    return true;
}

bool StreamThreads::Runs(StreamThread kind) const {
    return Of(kind).exists.load();
}

bool StreamThreads::SetScheduling(StreamThread kind, int policy, int priority) {
    Slot& slot = Of(kind);
    if (!slot.exists.load() || !slot.thread.joinable()) return false;
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(slot.thread.native_handle(), policy, &param) == 0;
}

bool StreamThreads::AnyRuns() const {
    for (const Slot& slot : slots_)
        if (slot.exists.load()) return true;
    return false;
}

bool StreamThreads::IsCurrent() const {
    const std::thread::id self = std::this_thread::get_id();
    for (const Slot& slot : slots_)
        if (slot.id.load() == self) return true;
    return false;
}

}  // namespace vandrel

namespace vandrel {

bool StreamThreads::IsCurrentThread(StreamThread kind) const {
    return Of(kind).id.load() == std::this_thread::get_id();
}

}  // namespace vandrel
