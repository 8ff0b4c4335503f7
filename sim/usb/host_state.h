#pragma once
// Internal state of the fake libusb host: the device registry, contexts,
// handles and transfers. Everything here is guarded by the one simulator
// mutex (State().mutex); completion callbacks run without it.
#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/usb/camera_core.h"
#include "sim/usb/transfer_queue.h"

namespace vandrel::usbsim::detail {

struct TransferPriv;

// One simulated device on the bus.
struct SimDevice {
    SimDevice(uint32_t id, uint8_t bus, uint8_t address, int speed,
              const libusb_device_descriptor& descriptor, uint16_t revision,
              std::shared_ptr<CameraProfile> profile)
        : id(id),
          bus(bus),
          address(address),
          speed(speed),
          descriptor(descriptor),
          core(revision, std::move(profile)) {}

    const uint32_t id;
    const uint8_t bus;
    const uint8_t address;
    const int speed;
    const libusb_device_descriptor descriptor;
    bool connected = true;
    CameraCore core;

    // Host-side faults: libusb statuses returned instead of success.
    int openStatus = 0;
    int claimStatus = 0;
    int resetStatus = 0;
    bool deviceMemory = false;  // libusb_dev_mem_alloc grants memory

    // Host-side state.
    int openHandles = 0;
    bool claimed = false;
    int autoDetach = -1;  // last switch, -1 = never set
    std::map<void*, size_t> deviceMemoryBuffers;
    // Host transfers waiting for data on each IN endpoint, in submission order.
    std::map<uint8_t, TransferQueue> waitingIn;
};

struct TransferPriv {
    enum State { kIdle, kInFlight, kDone };
    State state = kIdle;
    libusb_context* context = nullptr;
    std::shared_ptr<SimDevice> device;
    bool hasDeadline = false;
    Clock::time_point deadline{};
    bool onEndpoint = false;
    QueueLink links[kQueueKinds];
    libusb_transfer* pub = nullptr;
};

inline QueueLink& TransferQueue::Link(TransferPriv* p) const {
    return p->links[kind_];
}
inline const QueueLink& TransferQueue::Link(const TransferPriv* p) const {
    return p->links[kind_];
}
inline TransferPriv* TransferQueue::next(const TransferPriv* p) const {
    return Link(p).next;
}
inline void TransferQueue::push_back(TransferPriv* p) {
    QueueLink& link = Link(p);
    link.prev = tail_;
    link.next = nullptr;
    link.linked = true;
    if (tail_)
        Link(tail_).next = p;
    else
        head_ = p;
    tail_ = p;
    ++size_;
}
inline void TransferQueue::remove(TransferPriv* p) {
    QueueLink& link = Link(p);
    if (!link.linked) return;
    if (link.prev)
        Link(link.prev).next = link.next;
    else
        head_ = link.next;
    if (link.next)
        Link(link.next).prev = link.prev;
    else
        tail_ = link.prev;
    link = QueueLink{};
    --size_;
}
inline TransferPriv* TransferQueue::pop_front() {
    TransferPriv* p = head_;
    if (p) remove(p);
    return p;
}
inline void TransferQueue::take_all(TransferQueue& from) {
    while (TransferPriv* p = from.pop_front()) push_back(p);
}

// Resubmission latencies (ns) of transfers resubmitted from their own
// completion callback, kept in a fixed ring so recording allocates nothing.
struct LatencyRing {
    static constexpr size_t kCapacity = 1 << 16;
    uint32_t ns[kCapacity] = {};
    size_t count = 0;  // recorded since the last take

    void Record(uint64_t value) {
        ns[count % kCapacity] = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
        ++count;
    }
};

struct Hotplug {
    int handle;
    int events;
    int vendorId, productId, deviceClass;
    libusb_hotplug_callback_fn callback;
    void* userData;
};

struct HotplugEvent {
    int handle;
    libusb_device* device;  // referenced for the event
    libusb_hotplug_event event;
};

struct Sim {
    std::mutex mutex;
    std::vector<std::shared_ptr<SimDevice>> plugged;  // in plug order
    std::vector<libusb_context*> contexts;
    libusb_context* defaultContext = nullptr;
    int defaultRefs = 0;
    uint32_t nextDeviceId = 1;
    // Global faults.
    int initStatus = 0;
    int failAllocations = 0;
    // Statistics for tests.
    uint64_t initCalls = 0;
    uint64_t exitCalls = 0;
    uint64_t waitsTimedOut = 0;
    LatencyRing resubmitLatency;
    // A test's hook, run by each thread as it enters event handling; the flag
    // spares the others the lock while none is set.
    std::atomic<bool> entryHookSet{false};
    std::shared_ptr<const std::function<void()>> entryHook;
};

Sim& State();

// Under the lock: plugs and unplugs with hot-plug notification.
std::shared_ptr<SimDevice> PlugLocked(uint8_t bus, uint8_t address, int speed,
                                      const libusb_device_descriptor& d,
                                      std::shared_ptr<CameraProfile> profile);
void UnplugLocked(const std::shared_ptr<SimDevice>& device);
// Matches waiting host transfers of an IN endpoint with the device's data.
void PumpEndpoint(SimDevice& device, uint8_t endpoint);

}  // namespace vandrel::usbsim::detail

// The opaque libusb types, as this host sees them.
struct libusb_context {
    std::condition_variable wake;
    vandrel::usbsim::detail::TransferQueue ready{vandrel::usbsim::detail::kReadyQueue};
    vandrel::usbsim::detail::TransferQueue inflight{vandrel::usbsim::detail::kInflightQueue};
    std::map<uint32_t, libusb_device*> devices;  // connected devices seen through this context
    std::vector<vandrel::usbsim::detail::Hotplug> hotplugs;
    std::deque<vandrel::usbsim::detail::HotplugEvent> hotplugEvents;
    bool handlerActive = false;
    // Counts the event handlers' rounds: a thread waiting while another
    // handles events returns when the round it waited on ends.
    uint64_t handlerRounds = 0;
    int nextHotplug = 1;
};

struct libusb_device {
    libusb_context* context;
    std::shared_ptr<vandrel::usbsim::detail::SimDevice> sim;
    int refs;
};

struct libusb_device_handle {
    libusb_device* device;
    libusb_context* context;
    bool claimed = false;
};
