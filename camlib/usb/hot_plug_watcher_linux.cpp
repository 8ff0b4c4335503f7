// The hot-plug watcher over libusb (see usb/hot_plug_watcher.h).
#include <libusb.h>

#include <atomic>
#include <system_error>

#include "base/clock.h"
#include "base/log.h"
#include "base/signalled_thread.h"
#include "usb/event_pump.h"
#include "usb/hot_plug_watcher.h"
#include "usb/libusb_handles.h"

namespace vandrel {
namespace {

// The fields that the owner and the watcher's thread both change are atomic. libusb holds the bare
// object pointer as the callback's user data, so the object must keep its address and outlive the
// registration.
class LibusbHotPlugWatcher final : public HotPlugWatcher {
  public:
    LibusbHotPlugWatcher(Relevant relevant, Notify notify);
    ~LibusbHotPlugWatcher() override;
    LibusbHotPlugWatcher(const LibusbHotPlugWatcher&) = delete;
    LibusbHotPlugWatcher& operator=(const LibusbHotPlugWatcher&) = delete;

    // Registers the callback and starts the thread; false (nothing runs)
    // when the context, the callback or the thread could not be had.
    bool Run();
    bool OnWatcherThread() const override;
    bool StopWithin(uint32_t waitMs) override;

  private:
    static int LIBUSB_CALL OnHotPlug(libusb_context* context, libusb_device* device,
                                     libusb_hotplug_event event, void* self);
    void Loop();

    Relevant relevant_;
    Notify notify_;
    UsbContext context_;
    // -1 while nothing is registered; the destructor relies on it.
    libusb_hotplug_callback_handle callback_ = -1;
    std::atomic<bool> run_{false};
    std::atomic<int> pending_{0};
    std::atomic<uint32_t> lastEventMs_{0};
    SignalledThread thread_;
};

LibusbHotPlugWatcher::LibusbHotPlugWatcher(Relevant relevant, Notify notify)
    : relevant_(std::move(relevant)), notify_(std::move(notify)) {}

bool LibusbHotPlugWatcher::Run() {
    libusb_context* context = nullptr;
    if (libusb_init(&context) < 0 || !context) {
        VLOG_ERROR("%s: libusb_init failed", "HotPlug");
        return false;
    }
    // Owned by the object from here on, so the failure returns below need not close the context
    // themselves.
    context_.reset(context);
    // Devices already on the bus are no change: they are not reported.
    const int registered = libusb_hotplug_register_callback(
        context,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, &LibusbHotPlugWatcher::OnHotPlug, this, &callback_);
    if (registered != LIBUSB_SUCCESS) {
        VLOG_ERROR("%s: register failed, ret = %d", "HotPlug", registered);
        callback_ = -1;
        return false;
    }
    // Must precede the thread's start: Loop tests it first and would return at once.
    run_ = true;
    try {
        thread_.Start([this] { Loop(); });
    } catch (const std::system_error& e) {
        VLOG_ERROR("%s: ex = %s", "HotPlug", e.what());
        // callback_ stays valid on this path, so the destructor still deregisters it.
        run_ = false;
        return false;
    }
    return true;
}

LibusbHotPlugWatcher::~LibusbHotPlugWatcher() {
    run_ = false;
    pending_ = 0;
    // The thread has to be gone before the callback and the context go, because Loop pumps that
    // context and OnHotPlug writes to this object.
    thread_.Join();
    if (context_ && callback_ != -1) libusb_hotplug_deregister_callback(context_.get(), callback_);
    callback_ = -1;
}

bool LibusbHotPlugWatcher::OnWatcherThread() const {
    return thread_.IsCurrent();
}

// Only the thread is told to end here. The callback stays registered and the context open until
// the destructor runs, so a thread that outlasts the wait still finds both.
bool LibusbHotPlugWatcher::StopWithin(uint32_t waitMs) {
    run_ = false;
    pending_ = 0;
    return thread_.EndWithin(waitMs);
}

// Arrival and departure count alike; a device of product id 0 never does.
int LIBUSB_CALL LibusbHotPlugWatcher::OnHotPlug(libusb_context*, libusb_device* device,
                                                libusb_hotplug_event, void* self) {
    auto* watcher = static_cast<LibusbHotPlugWatcher*>(self);
    libusb_device_descriptor descriptor{};
    // libusb answers from its cached descriptor, so this also works for a device that has already
    // left the bus.
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return 0;
    if (descriptor.idProduct == 0 || !watcher->relevant_(descriptor.idVendor, descriptor.idProduct))
        return 0;
    // Every accepted event moves the stamp, which postpones the notification until the bus has
    // been quiet for kSettleMs.
    watcher->lastEventMs_ = ClockGetTime();
    watcher->pending_ = 1;
    return 0;  // stays registered
}

void LibusbHotPlugWatcher::Loop() {
    while (run_.load()) {
        PumpUsbEvents(context_.get(), kPumpMs, nullptr);
        if (ClockElapsed(lastEventMs_.load(), ClockGetTime()) < kSettleMs) continue;
        // Set afresh in each round, because a failed exchange overwrites it with the value found.
        int expected = 1;
        // Taking the mark back to 0 makes one burst give one notification; an event that comes
        // later sets it again. The second look at run_ holds back a notification once the stop has
        // begun.
        if (pending_.compare_exchange_strong(expected, 0) && run_.load()) notify_();
    }
}

}  // namespace

std::unique_ptr<HotPlugWatcher> HotPlugWatcher::Start(Relevant relevant, Notify notify) {
    auto watcher = std::make_unique<LibusbHotPlugWatcher>(std::move(relevant), std::move(notify));
    // A watcher that failed half way is destroyed here, and its destructor releases whatever Run
    // had obtained.
    if (!watcher->Run()) return nullptr;
    return watcher;
}

}  // namespace vandrel
