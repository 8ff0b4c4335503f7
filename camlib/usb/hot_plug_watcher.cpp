/*
 * Gathers bursts of USB arrivals and departures into single notifications, on a libusb context
 * that Loop pumps from the watcher's own thread. Start opens the context, registers OnHotPlug and
 * starts the thread last, so a failure on the way leaves no thread running. OnHotPlug is called
 * from within that pumping; it stamps the time and sets pending_, and Loop calls notify_ once the
 * stamp is old enough. The destructor ends and joins the thread before it takes the callback back.
 */
#include "usb/hot_plug_watcher.h"

#include <system_error>

#include "base/clock.h"
#include "base/log.h"
#include "usb/event_pump.h"

namespace vandrel {

HotPlugWatcher::HotPlugWatcher(Relevant relevant, Notify notify)
    : relevant_(std::move(relevant)), notify_(std::move(notify)) {}

std::unique_ptr<HotPlugWatcher> HotPlugWatcher::Start(Relevant relevant, Notify notify) {
    std::unique_ptr<HotPlugWatcher> watcher(
        new HotPlugWatcher(std::move(relevant), std::move(notify)));
    libusb_context* context = nullptr;
    if (libusb_init(&context) < 0 || !context) {
        VLOG_ERROR("%s: libusb_init failed", "HotPlug");
        return nullptr;
    }
    watcher->context_.reset(context);
    // Devices already on the bus are no change: they are not reported.
    const int registered = libusb_hotplug_register_callback(
        context,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, &HotPlugWatcher::OnHotPlug, watcher.get(), &watcher->callback_);
    if (registered != LIBUSB_SUCCESS) {
        VLOG_ERROR("%s: register failed, ret = %d", "HotPlug", registered);
        // With -1 the destructor, which runs as this returns null, skips the deregistration.
        watcher->callback_ = -1;
        return nullptr;
    }
    // Set before the thread starts, since Loop returns as soon as it reads false.
    watcher->run_ = true;
    try {
        watcher->thread_ = std::thread([w = watcher.get()] { w->Loop(); });
    } catch (const std::system_error& e) {
        VLOG_ERROR("%s: ex = %s", "HotPlug", e.what());
        watcher->run_ = false;
        return nullptr;
    }
    return watcher;
}

HotPlugWatcher::~HotPlugWatcher() {
    run_ = false;
    // Drops a change not yet reported. A notification already running is waited for by the join,
    // so the watcher must not be destroyed from inside it.
    pending_ = 0;
    if (thread_.joinable()) thread_.join();
    if (context_ && callback_ != -1) libusb_hotplug_deregister_callback(context_.get(), callback_);
    callback_ = -1;
}

bool HotPlugWatcher::OnWatcherThread() const {
    return thread_.get_id() == std::this_thread::get_id();
}

// Arrival and departure count alike; a device of product id 0 never does.
int LIBUSB_CALL HotPlugWatcher::OnHotPlug(libusb_context*, libusb_device* device,
                                          libusb_hotplug_event, void* self) {
    auto* watcher = static_cast<HotPlugWatcher*>(self);
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return 0;
    if (descriptor.idProduct == 0 || !watcher->relevant_(descriptor.idVendor, descriptor.idProduct))
        return 0;
    watcher->lastEventMs_ = ClockGetTime();
    watcher->pending_ = 1;
    return 0;  // stays registered
}

void HotPlugWatcher::Loop() {
    while (run_.load()) {
        PumpUsbEvents(context_.get(), kPumpMs, nullptr);
        // Each relevant event restarts the wait: after events at 0 and 400 ms the notification
        // comes no earlier than 900 ms.
        if (ClockElapsed(lastEventMs_.load(), ClockGetTime()) < kSettleMs) continue;
        int expected = 1;
        if (pending_.compare_exchange_strong(expected, 0) && run_.load()) notify_();
    }
}

}  // namespace vandrel
