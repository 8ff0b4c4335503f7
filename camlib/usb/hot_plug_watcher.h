#pragma once
// The USB hot-plug watcher: it hears the arrival and departure of any device
// and, for a device the caller's test accepts, marks a change; once no
// relevant event has come for 500 ms its thread tells the caller, once for
// the whole burst. Over libusb in the Linux tree (a context of its own with
// one hot-plug callback, its events handled in 250 ms waits); the Windows
// tree has no watcher until its USB transport comes.
#include <cstdint>
#include <functional>
#include <memory>

namespace vandrel {

class HotPlugWatcher {
  public:
    // Whether a device of these ids counts (a camera of a known model).
    using Relevant = std::function<bool(uint16_t vendorId, uint16_t productId)>;
    // Runs on the watcher's thread.
    using Notify = std::function<void()>;

    static constexpr uint32_t kPumpMs = 250;
    static constexpr uint32_t kSettleMs = 500;

    // A running watcher, or null when it could not be had (nothing runs then).
    static std::unique_ptr<HotPlugWatcher> Start(Relevant relevant, Notify notify);
    // Stops the thread (after at most one wait) and releases what it holds.
    virtual ~HotPlugWatcher() = default;
    // Tells the thread to end and waits at most `waitMs` for the exit signal
    // it sets as its last act, then lets it go without a join (the Windows
    // unload). True when it ended; otherwise the watcher must be kept, since
    // its thread may still use it.
    virtual bool StopWithin(uint32_t waitMs) = 0;

    // The calling thread is the watcher's own (its notification runs there).
    virtual bool OnWatcherThread() const = 0;
};

}  // namespace vandrel
