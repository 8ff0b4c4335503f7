/*
 * Keeps one process-wide state that passes events to the program's callback and polls the camera
 * list for changes. Init stores the callback before it starts the watcher thread, which compares
 * device ids and calls Raise when they differ. Fini stops the watcher first and then clears the
 * callback. deliveryMutex_ covers the callback, watchMutex_ the watcher's run flag.
 */
#include "core/library.h"

#include <chrono>

namespace vandrelnam {

Library& Library::Instance() {
    static Library library;
    return library;
}

Library::~Library() {
    StopWatcher();
}

CameraSource& Library::source() {
    std::lock_guard<std::mutex> lock(sourceMutex_);
    if (!source_) source_ = MakeCameraSource();
    return *source_;
}

void Library::Init(PVANDRELNAM_EVENT_CALLBACK callback, void* context) {
    source().Note("Init");
    {
        std::lock_guard<std::mutex> lock(deliveryMutex_);
        callback_ = callback;
        context_ = context;
    }
    StartWatcher();
}

uint32_t Library::PriFlag(uint32_t value, uint32_t mask) {
    source().Note("PriFlag " + std::to_string(value) + " " + std::to_string(mask));
    // Bits set in mask come from value and the others are kept: flags 6, value 1 and mask 3 give
    // (6 & ~3) | 1 = 5. A failed exchange reloads flags, so a concurrent change is merged in.
    uint32_t flags = flags_.load();
    while (!flags_.compare_exchange_weak(flags, (flags & ~mask) | (value & mask))) {
    }
    return flags_.load();
}

void Library::Fini() {
    source().Note("Fini");
    // Joined before deliveryMutex_ is taken, since the watcher may be waiting for that mutex in
    // Raise.
    StopWatcher();
    std::lock_guard<std::mutex> lock(deliveryMutex_);
    callback_ = nullptr;
    context_ = nullptr;
}

bool Library::Raise(unsigned event, unsigned param) {
    std::lock_guard<std::mutex> lock(deliveryMutex_);
    if (!callback_) return false;
    source().Note("Event " + std::to_string(event) + " " + std::to_string(param));
    callback_(event, param, context_, nullptr);
    return true;
}

void Library::ListChanged() {
    std::thread deliverer([this] { Raise(VANDRELNAM_EVENT_LIST, 0); });
    deliverer.join();
}

std::vector<std::string> Library::IdsOf(const std::vector<OrvixnamDevice>& devices) {
    std::vector<std::string> ids;
    for (const OrvixnamDevice& d : devices) ids.emplace_back(d.id);
    return ids;
}

void Library::StartWatcher() {
    if (source().WatchIntervalMs() <= 0) return;
    std::lock_guard<std::mutex> lock(watchMutex_);
    // A second Init keeps the running thread; assigning over a joinable std::thread would
    // terminate the process.
    if (watching_) return;
    watching_ = true;
    watcher_ = std::thread(&Library::Watch, this);
}

void Library::StopWatcher() {
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        watching_ = false;
    }
    watchWake_.notify_all();
    // Joined without the lock, because Watch must retake watchMutex_ to see the flag and return.
    if (watcher_.joinable()) watcher_.join();
}

// The camera library's engine tells only its first enabler (the program's
// main window) of new cameras, so the list is compared here and a change
// raised as event 1.
void Library::Watch() {
    CameraSource& cameras = source();
    std::vector<std::string> known = IdsOf(cameras.List());
    std::unique_lock<std::mutex> lock(watchMutex_);
    for (;;) {
        const auto interval = std::chrono::milliseconds(cameras.WatchIntervalMs());
        if (watchWake_.wait_for(lock, interval, [&] { return !watching_; })) return;
        lock.unlock();
        std::vector<std::string> now = IdsOf(cameras.List());
        const bool changed = now != known;
        // Stored even when the notice is suppressed, so that change is not raised later.
        known = std::move(now);
        // Bit 2: the program lists no network cameras and wants no notice.
        if (changed && !(flags_.load() & 2)) Raise(VANDRELNAM_EVENT_LIST, 0);
        lock.lock();
    }
}

}  // namespace vandrelnam
