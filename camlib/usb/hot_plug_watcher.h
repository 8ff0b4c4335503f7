#pragma once
// The USB hot-plug watcher: a libusb context of its own with one callback
// for the arrival and departure of any device, and a thread that lets
// libusb handle the context's events in 250 ms waits. A relevant event (a
// device the caller's test accepts) marks a change; once no relevant event
// has come for 500 ms the thread tells the caller, once for the whole burst.
#include <libusb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "usb/libusb_handles.h"

namespace vandrel {

class HotPlugWatcher {
  public:
    // Whether a device of these ids counts (a camera of a known model).
    using Relevant = std::function<bool(uint16_t vendorId, uint16_t productId)>;
    // Runs on the watcher's thread.
    using Notify = std::function<void()>;

    static constexpr uint32_t kPumpMs = 250;
    static constexpr uint32_t kSettleMs = 500;

    // A running watcher, or null when its context or its callback could not
    // be had (nothing runs then).
    static std::unique_ptr<HotPlugWatcher> Start(Relevant relevant, Notify notify);
    // Stops the thread (after at most one wait) and releases the context.
    ~HotPlugWatcher();
    HotPlugWatcher(const HotPlugWatcher&) = delete;
    HotPlugWatcher& operator=(const HotPlugWatcher&) = delete;

    // The calling thread is the watcher's own (its notification runs there).
    bool OnWatcherThread() const;

  private:
    HotPlugWatcher(Relevant relevant, Notify notify);
    static int LIBUSB_CALL OnHotPlug(libusb_context* context, libusb_device* device,
                                     libusb_hotplug_event event, void* self);
    void Loop();

    Relevant relevant_;
    Notify notify_;
    UsbContext context_;
    libusb_hotplug_callback_handle callback_ = -1;
    std::atomic<bool> run_{false};
    std::atomic<int> pending_{0};
    std::atomic<uint32_t> lastEventMs_{0};
    std::thread thread_;
};

}  // namespace vandrel
