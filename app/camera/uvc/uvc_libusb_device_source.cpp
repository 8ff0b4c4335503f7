/*
 * Lists USB devices through libusb on request and turns hot-plug events into calls of one
 * listener. The event thread runs libusb's event loop, where the hot-plug callback emits the
 * relay's signal; the queued connection carries it to the constructing thread, which then calls
 * the listener. Without a context the list is empty, and without hot plug it still works but no
 * change is announced.
 */
#include "camera/uvc/uvc_libusb_device_source.h"

#include <QMetaObject>

namespace {

// How long the event thread waits in libusb before it looks at the stop flag.
constexpr int kEventWaitMs = 50;

struct DeviceList {
    libusb_device** devices = nullptr;
    ssize_t count = 0;
    explicit DeviceList(libusb_context* context) {
        count = libusb_get_device_list(context, &devices);
        if (count < 0) count = 0;
    }
    ~DeviceList() {
        if (devices) libusb_free_device_list(devices, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
};

// The product string, empty when the device cannot be opened or has none.
std::string productString(libusb_device* device, uint8_t index) {
    // Index 0 is how USB says that a device has no such string.
    if (index == 0) return {};
    libusb_device_handle* handle = nullptr;
    // Opening can fail for lack of permission; the device is then still listed, with an empty
    // name.
    if (libusb_open(device, &handle) < 0) return {};
    unsigned char text[256] = {};
    const int length = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text - 1);
    libusb_close(handle);
    if (length <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

}  // namespace

UvcLibusbDeviceSource::UvcLibusbDeviceSource() : m_receiver(std::make_unique<UvcChangeRelay>()) {
    // The relay is also the context object, so the lambda runs on its thread and the connection
    // ends with it.
    QObject::connect(
        m_receiver.get(), &UvcChangeRelay::changed, m_receiver.get(), [this] { notifyChange(); },
        Qt::QueuedConnection);
    if (libusb_init(&m_context) < 0) {
        m_context = nullptr;
        return;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return;
    const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
    // The flags are 0, so devices already present raise no event; the listener hears of later
    // changes only.
    m_registered = libusb_hotplug_register_callback(
                       m_context, events, 0, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                       LIBUSB_HOTPLUG_MATCH_ANY, onHotplug, this, &m_hotplug) == 0;
    if (m_registered) m_events = std::thread([this] { runEvents(); });
}

UvcLibusbDeviceSource::~UvcLibusbDeviceSource() {
    m_stop.store(1);
    // Joined first, so no callback is running when the registration and then the context go. The
    // bounded wait in runEvents lets the thread see the flag without a USB event.
    if (m_events.joinable()) m_events.join();
    if (m_registered) libusb_hotplug_deregister_callback(m_context, m_hotplug);
    if (m_context) libusb_exit(m_context);
    // Calls still queued for the receiver are dropped with it.
    m_receiver.reset();
}

std::vector<UvcUsbDevice> UvcLibusbDeviceSource::list() {
    std::vector<UvcUsbDevice> out;
    if (!m_context) return out;
    DeviceList devices(m_context);
    for (ssize_t i = 0; i < devices.count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(devices.devices[i], &d) < 0) continue;
        out.push_back({d.idVendor, d.idProduct, productString(devices.devices[i], d.iProduct)});
    }
    return out;
}

void UvcLibusbDeviceSource::setChangeListener(std::function<void()> listener) {
    // No lock guards the listener, so it must be set on the thread that runs notifyChange, the
    // constructing one.
    m_listener = std::move(listener);
}

int LIBUSB_CALL UvcLibusbDeviceSource::onHotplug(libusb_context*, libusb_device*,
                                                 libusb_hotplug_event, void* self) {
    // libusb forbids most calls from here; the GUI thread re-lists instead.
    emit static_cast<UvcLibusbDeviceSource*>(self)->m_receiver->changed();
    // 0 keeps the callback registered; 1 would make libusb drop it after the first event.
    return 0;
}

void UvcLibusbDeviceSource::runEvents() {
    while (!m_stop.load()) {
        // 50 * 1000 microseconds, set anew each round. Hot-plug callbacks run inside the call
        // below, on this thread.
        timeval wait{0, kEventWaitMs * 1000};
        libusb_handle_events_timeout_completed(m_context, &wait, nullptr);
    }
}

void UvcLibusbDeviceSource::notifyChange() {
    if (m_listener) m_listener();
}
