/*
 * Implements manual-reset and auto-reset events with one mutex and one condition variable. Set and
 * Close wake the waiting threads, and WaitUntil then checks the handles again and runs the
 * readiness test that WaitAny or WaitAll passed in. That test also consumes auto-reset events
 * under the same lock, so one signal releases one wait.
 */
#include "sim/win/fake_events.h"

#include <chrono>

namespace vandrel::winsim {

using win::DWORD;
using win::Handle;

void FakeEvents::FailCreate(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failCreate_ = fail;
}

bool FakeEvents::IsSet(Handle event) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = events_.find(reinterpret_cast<uintptr_t>(event));
    return it != events_.end() && it->second.set;
}

size_t FakeEvents::OpenEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

Handle FakeEvents::Create(bool manualReset, bool initiallySet) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failCreate_) return nullptr;
    const uintptr_t id = next_++;
    events_[id] = Event{manualReset, initiallySet};
    return reinterpret_cast<Handle>(id);
}

void FakeEvents::Set(Handle event) {
    // Written before the lookup, so setting an unknown handle is journalled as well.
    journal_.Add("events.set");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = events_.find(reinterpret_cast<uintptr_t>(event));
    if (it == events_.end()) return;
    it->second.set = true;
    // Waiters may be waiting for different events, so waking just one could pick a thread that
    // cannot go on.
    changed_.notify_all();
}

void FakeEvents::Reset(Handle event) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = events_.find(reinterpret_cast<uintptr_t>(event));
    if (it != events_.end()) it->second.set = false;
}

// The caller holds mutex_. An empty list is refused, like one with a closed handle.
bool FakeEvents::Valid(const Handle* events, DWORD count) const {
    if (!events || count == 0 || count > win::kMaximumWaitObjects) return false;
    for (DWORD i = 0; i < count; ++i)
        if (!events_.count(reinterpret_cast<uintptr_t>(events[i]))) return false;
    return true;
}

void FakeEvents::Consume(Handle event) {
    Event& e = events_.at(reinterpret_cast<uintptr_t>(event));
    if (!e.manualReset) e.set = false;
}

// ready runs with the lock held and returns an index, or a negative number to keep waiting. The
// condition is tested before any sleep, so a timeout of 0 still succeeds on an event already set.
template <typename Ready>
DWORD FakeEvents::WaitUntil(const Handle* events, DWORD count, DWORD timeoutMs, Ready ready) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!Valid(events, count)) return win::kWaitFailed;
    DWORD result = win::kWaitTimeout;
    const auto done = [&] {
        // A handle closed while waiting fails the wait.
        if (!Valid(events, count)) {
            result = win::kWaitFailed;
            return true;
        }
        const long index = ready();
        if (index < 0) return false;
        result = win::kWaitObject0 + static_cast<DWORD>(index);
        return true;
    };
    if (timeoutMs == win::kInfinite)
        changed_.wait(lock, done);
    else
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    return result;
}

DWORD FakeEvents::WaitAny(const Handle* events, DWORD count, DWORD timeoutMs) {
    return WaitUntil(events, count, timeoutMs, [&]() -> long {
        // The lowest set index wins and only that event is consumed: with events 0 and 2 set, the
        // wait returns index 0 and event 2 stays set.
        for (DWORD i = 0; i < count; ++i) {
            if (!events_.at(reinterpret_cast<uintptr_t>(events[i])).set) continue;
            Consume(events[i]);
            return static_cast<long>(i);
        }
        return -1;
    });
}

DWORD FakeEvents::WaitAll(const Handle* events, DWORD count, DWORD timeoutMs) {
    return WaitUntil(events, count, timeoutMs, [&]() -> long {
        // Checks them all before consuming one; otherwise an auto-reset event would lose its
        // signal while another is still unset.
        for (DWORD i = 0; i < count; ++i)
            if (!events_.at(reinterpret_cast<uintptr_t>(events[i])).set) return -1;
        for (DWORD i = 0; i < count; ++i) Consume(events[i]);
        return 0;
    });
}

void FakeEvents::Close(Handle event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.erase(reinterpret_cast<uintptr_t>(event));
    // Wakes waiters so that they notice the missing handle and return kWaitFailed.
    changed_.notify_all();
}

}  // namespace vandrel::winsim
