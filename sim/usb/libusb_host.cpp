// The fake libusb host: the subset of libusb-1.0 that the camera library
// uses, compiled against the real libusb.h. Transfers complete only inside
// libusb_handle_events_* of their context, on the thread that calls it, as
// with the real library; the device side answers at submission.
#include <libusb.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sim/usb/config_descriptor.h"
#include "sim/usb/environment_plug.h"
#include "sim/usb/host_state.h"

using vandrel::usbsim::Answer;
using vandrel::usbsim::Clock;
using vandrel::usbsim::ControlReply;
using vandrel::usbsim::JournalKind;
using vandrel::usbsim::Setup;
using vandrel::usbsim::detail::Hotplug;
using vandrel::usbsim::detail::HotplugEvent;
using vandrel::usbsim::detail::SimDevice;
using vandrel::usbsim::detail::State;
using vandrel::usbsim::detail::TransferPriv;

// C linkage gives the functions the names that callers of libusb.h link against, and default
// visibility keeps them exported even when the rest of the library is built with hidden symbols.
#define LIBUSB_EXPORT extern "C" __attribute__((visibility("default")))

namespace vandrel::usbsim::detail {
namespace {

using Lock = std::unique_lock<std::mutex>;

// Contexts whose events the calling thread is handling right now.
thread_local std::vector<libusb_context*> t_handling;

// The transfer whose completion callback runs on this thread, and since when:
// a resubmission from there counts towards the resubmission latency.
thread_local const TransferPriv* t_callbackOf = nullptr;
// Holds a meaningful time only while t_callbackOf is set; RunCallbacks writes both just before it
// calls the callback.
thread_local Clock::time_point t_callbackStart;

// Lets HandleEvents and the synchronous transfers refuse with LIBUSB_ERROR_BUSY when called from a
// callback of the same context, where they would wait for work that only this very thread can
// finish.
bool HandlingOnThisThread(libusb_context* context) {
    return std::find(t_handling.begin(), t_handling.end(), context) != t_handling.end();
}

// A source said "not yet": event handlers poll again after this long.
constexpr auto kSourcePollTick = std::chrono::microseconds(200);

// The private part sits in front of the public transfer, as in libusb.
constexpr size_t kPrivOffset = (sizeof(TransferPriv) + 15) & ~size_t{15};

// Reverses the layout made by libusb_alloc_transfer, so it holds only for transfers allocated
// there. The offset is rounded up to a multiple of 16 to keep the public part aligned: a private
// size of 100 would give 112.
TransferPriv* Priv(libusb_transfer* transfer) {
    return reinterpret_cast<TransferPriv*>(reinterpret_cast<char*>(transfer) - kPrivOffset);
}

// The result can still be null, when the caller passes null and no default context exists; callers
// test for that.
libusb_context* ContextOf(libusb_context* context) {
    return context ? context : State().defaultContext;
}

// Gives each context one libusb_device per device id, made on first need, so repeated listings
// return the same pointer while the device stays plugged. The map owns one reference, which
// UnplugLocked or libusb_exit gives back. The caller holds the mutex, as refs is a plain counter.
libusb_device* ContextDevice(libusb_context* context, const std::shared_ptr<SimDevice>& device) {
    auto it = context->devices.find(device->id);
    if (it != context->devices.end()) return it->second;
    auto* created = new libusb_device{context, device, 1};  // the context's own reference
    context->devices.emplace(device->id, created);
    return created;
}

// For callers that already hold the mutex; libusb_unref_device is the form that takes it. The
// pointer must not be used afterwards unless the caller has another reference.
void UnrefLocked(libusb_device* device) {
    if (--device->refs == 0) delete device;
}

// Takes the transfer out of its endpoint's waiting queue. The onEndpoint flag makes a second call
// harmless and skips control and OUT transfers, which were not queued there.
void LeaveEndpoint(TransferPriv* priv) {
    if (!priv->onEndpoint) return;
    priv->device->waitingIn[priv->pub->endpoint].remove(priv);
    priv->onEndpoint = false;
}

// The one way from in flight to done. It moves the transfer to the ready list and wakes the
// waiters but runs no callback; that is left to RunCallbacks on an event-handling thread. The
// state test lets only the first outcome count, so a transfer that already has its data is not
// turned into a time-out or a cancel.
void Complete(TransferPriv* priv, libusb_transfer_status status, int actual) {
    if (priv->state != TransferPriv::kInFlight) return;
    LeaveEndpoint(priv);
    libusb_context* context = priv->context;
    context->inflight.remove(priv);
    priv->state = TransferPriv::kDone;
    priv->pub->status = status;
    priv->pub->actual_length = actual;
    context->ready.push_back(priv);
    context->wake.notify_all();
}

// The event must be in the registration's mask, and each of the three filters must either be the
// wildcard or equal the device's value.
bool HotplugMatches(const Hotplug& h, const SimDevice& device, libusb_hotplug_event event) {
    return (h.events & event) &&
           (h.vendorId == LIBUSB_HOTPLUG_MATCH_ANY || h.vendorId == device.descriptor.idVendor) &&
           (h.productId == LIBUSB_HOTPLUG_MATCH_ANY ||
            h.productId == device.descriptor.idProduct) &&
           (h.deviceClass == LIBUSB_HOTPLUG_MATCH_ANY ||
            h.deviceClass == device.descriptor.bDeviceClass);
}

// Queues one event for each matching registration, found again by handle when the event is
// delivered, because the registration may be gone by then.
void QueueHotplug(libusb_context* context, libusb_device* device, libusb_hotplug_event event) {
    for (const Hotplug& h : context->hotplugs) {
        if (!HotplugMatches(h, *device->sim, event)) continue;
        // The queued event holds its own reference, so the device outlives an unplug that drops
        // the context's reference before the callback has run. RunHotplugEvents or libusb_exit
        // gives it back.
        ++device->refs;
        context->hotplugEvents.push_back({h.handle, device, event});
    }
    context->wake.notify_all();
}

// Completes every in-flight transfer of `context` for which `pick` holds.
template <class Pick>
void CompleteWhere(libusb_context* context, libusb_transfer_status status, Pick pick) {
    for (TransferPriv* p = context->inflight.front(); p;) {
        // Fetched before Complete, which takes p off this list and would break the walk.
        TransferPriv* next = context->inflight.next(p);
        if (pick(p)) Complete(p, status, 0);
        p = next;
    }
}

// Only transfers submitted with a non-zero timeout have a deadline. An expired one reports zero
// bytes.
void ExpireTimeouts(libusb_context* context, Clock::time_point now) {
    CompleteWhere(context, LIBUSB_TRANSFER_TIMED_OUT,
                  [now](const TransferPriv* p) { return p->hasDeadline && p->deadline <= now; });
}

// True for an IN transfer queued on an endpoint that has a data source. Such an endpoint must be
// polled, as its source is only asked for data when PumpEndpoint runs.
bool WaitsOnSource(const TransferPriv* p) {
    return p->onEndpoint && p->device->core.Endpoint(p->pub->endpoint).source;
}

// Polls the sources that said "not yet"; true while some transfer still waits on one.
bool PollSources(libusb_context* context) {
    // Endpoints are gathered first and pumped afterwards, since pumping completes transfers and so
    // changes the list being walked. The plain device pointers stay valid meanwhile: the mutex is
    // held and each transfer keeps its shared_ptr to the device after completion.
    constexpr size_t kMaxEndpoints = 16;  // a context rarely reads more than two
    std::pair<SimDevice*, uint8_t> endpoints[kMaxEndpoints];
    size_t count = 0;
    for (TransferPriv* p = context->inflight.front(); p && count < kMaxEndpoints;
         p = context->inflight.next(p)) {
        if (!WaitsOnSource(p)) continue;
        const std::pair<SimDevice*, uint8_t> key{p->device.get(), p->pub->endpoint};
        // Several transfers usually wait on one endpoint; eight of them on 0x81 still lead to a
        // single pump, which serves the whole queue.
        if (std::find(endpoints, endpoints + count, key) == endpoints + count)
            endpoints[count++] = key;
    }
    for (size_t i = 0; i < count; ++i) PumpEndpoint(*endpoints[i].first, endpoints[i].second);
    // Looks afresh, because the pumps may have completed the transfers seen above.
    for (TransferPriv* p = context->inflight.front(); p; p = context->inflight.next(p))
        if (WaitsOnSource(p)) return true;
    return false;
}

// Picks the earliest of the caller's limit, the nearest transfer deadline and, while a source is
// being polled, 200 microseconds from now. Waking early does no harm, as HandlerRound checks
// everything again.
Clock::time_point NextWake(libusb_context* context, Clock::time_point limit, bool polling) {
    Clock::time_point wake = limit;
    for (TransferPriv* p = context->inflight.front(); p; p = context->inflight.next(p))
        if (p->hasDeadline) wake = std::min(wake, p->deadline);
    if (polling) wake = std::min(wake, Clock::now() + kSourcePollTick);
    return wake;
}

void RunHotplugEvents(Lock& lock, libusb_context* context, const std::deque<HotplugEvent>& events);

// Delivers one batch of completions and hot-plug events. It is entered and left with the lock held
// but releases it while callbacks run.
void RunCallbacks(Lock& lock, libusb_context* context) {
    TransferQueue done(kReadyQueue);
    // Moving the batch to a local queue bounds the round: transfers that callbacks resubmit and
    // that complete at once land on context->ready and wait for the next round.
    done.take_all(context->ready);
    // Idle before the callback runs, because libusb_submit_transfer refuses any other state and
    // callbacks commonly resubmit their own transfer.
    for (TransferPriv* p = done.front(); p; p = done.next(p)) p->state = TransferPriv::kIdle;
    // Constructing a deque allocates; most rounds have no hot-plug events.
    std::unique_ptr<std::deque<HotplugEvent>> events;
    if (!context->hotplugEvents.empty()) {
        events = std::make_unique<std::deque<HotplugEvent>>();
        events->swap(context->hotplugEvents);
    }
    // Callbacks call back into functions that take this same non-recursive mutex, so holding it
    // here would deadlock.
    lock.unlock();
    t_handling.push_back(context);
    while (TransferPriv* p = done.pop_front()) {
        libusb_transfer* transfer = p->pub;
        // Read beforehand, as the transfer's memory may be gone once the callback returns.
        const bool freeAfter = transfer->flags & LIBUSB_TRANSFER_FREE_TRANSFER;
        t_callbackOf = p;
        t_callbackStart = Clock::now();
        if (transfer->callback) transfer->callback(transfer);  // may free the transfer
        // Cleared at once, so that a later submission from this thread outside the callback is not
        // counted in the resubmission latency.
        t_callbackOf = nullptr;
        if (freeAfter) libusb_free_transfer(transfer);
    }
    // Runs with the lock released and the context still marked as being handled, so hot-plug
    // callbacks get the same refusal of nested event handling as transfer callbacks.
    if (events) RunHotplugEvents(lock, context, *events);
    t_handling.pop_back();
    lock.lock();
}

// Entered and left with the lock released; it is taken briefly for each event, once to look up the
// registration and once to drop the device reference.
void RunHotplugEvents(Lock& lock, libusb_context* context, const std::deque<HotplugEvent>& events) {
    for (const HotplugEvent& e : events) {
        lock.lock();
        // Looked up for every event rather than once, because an earlier callback or another
        // thread may have deregistered it since the event was queued. Such an event is skipped,
        // but its reference is still dropped below.
        auto it = std::find_if(context->hotplugs.begin(), context->hotplugs.end(),
                               [&](const Hotplug& h) { return h.handle == e.handle; });
        const bool live = it != context->hotplugs.end();
        // A copy, since the list can change or reallocate as soon as the lock is released.
        const Hotplug h = live ? *it : Hotplug{};
        lock.unlock();
        // A return value of 1 is the callback's request to be removed;
        // libusb_hotplug_deregister_callback takes the mutex itself, so it must be called
        // unlocked.
        if (live && h.callback(context, e.device, e.event, h.userData) == 1)
            libusb_hotplug_deregister_callback(context, h.handle);
        lock.lock();
        UnrefLocked(e.device);
        lock.unlock();
    }
}

// One round of event handling by the thread that holds the context's event role.
void HandlerRound(Lock& lock, libusb_context* context, Clock::time_point limit, int* completed) {
    // Repeats until there is something to deliver, the caller's flag is set or the limit is
    // reached. After one delivered batch it returns, so that callers can look at their own
    // conditions.
    for (;;) {
        // Time-outs come before the polling of sources: a transfer already past its deadline ends
        // as timed out even if its source has data by now.
        ExpireTimeouts(context, Clock::now());
        const bool polling = PollSources(context);
        if (!context->ready.empty() || !context->hotplugEvents.empty()) {
            RunCallbacks(lock, context);
            return;
        }
        // Tested only after one full look, so a call with a zero time-out still expires, polls and
        // delivers what is ready without blocking.
        if ((completed && __atomic_load_n(completed, __ATOMIC_ACQUIRE)) || Clock::now() >= limit)
            return;
        // Releases the mutex while it sleeps, which lets other threads submit, cancel or unplug.
        // Each of these may notify, and the loop then starts over.
        context->wake.wait_until(lock, NextWake(context, limit, polling));
    }
}

// Runs a hook, if one is set, at each entry to event handling. The atomic flag spares the usual
// case the lock; the copied shared_ptr keeps the hook alive if it is replaced meanwhile, and
// calling it unlocked lets it use functions that take the mutex.
void RunEntryHook() {
    if (!State().entryHookSet.load(std::memory_order_acquire)) return;
    std::shared_ptr<const std::function<void()>> hook;
    {
        Lock lock(State().mutex);
        hook = State().entryHook;
    }
    if (hook) (*hook)();
}

// Common body of the four event functions. One thread at a time takes the handler role for a
// context and does the work in HandlerRound; the others wait for its round to end.
int HandleEvents(libusb_context* context, const timeval* tv, int* completed) {
    context = ContextOf(context);
    if (!context) return LIBUSB_ERROR_INVALID_PARAM;
    // A nested call from a callback would find handlerActive set by its own thread and wait for a
    // round that cannot end before it returns.
    if (HandlingOnThisThread(context)) return LIBUSB_ERROR_BUSY;
    RunEntryHook();
    // A null time-out means 60 seconds, not forever, so callers should be ready for a return
    // without any event.
    const auto span = tv ? std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec)
                         : std::chrono::microseconds(60'000'000);
    const Clock::time_point limit = Clock::now() + span;
    Lock lock(State().mutex);
    // Checked under the lock and before any waiting: the transfer may have completed on another
    // thread since the caller last looked.
    if (completed && __atomic_load_n(completed, __ATOMIC_ACQUIRE)) return 0;
    if (!context->handlerActive) {
        context->handlerActive = true;
        HandlerRound(lock, context, limit, completed);
        context->handlerActive = false;
        // Waiting threads compare this count with the value they read on entry, so it must change
        // before the notification that wakes them.
        ++context->handlerRounds;
        context->wake.notify_all();
        return 0;
    }
    // Another thread handles events and may complete ours too. As libusb's
    // event waiters do, this one returns when that thread's round ends (its
    // completions have run by then), so a caller waiting on a condition no
    // `completed` flag shows looks at it again rather than sleeping out its
    // time-out behind the other thread's long wait.
    const uint64_t round = context->handlerRounds;
    const bool woken = context->wake.wait_until(lock, limit, [&] {
        return context->handlerRounds != round ||
               (completed && __atomic_load_n(completed, __ATOMIC_ACQUIRE));
    });
    // Counts the waits that ran to their full limit without the other thread's round ending.
    if (!woken) ++State().waitsTimedOut;
    return 0;
}

// Cancels what is in flight for one handle, or for the whole context when handle is null. The
// callbacks still need a later event round.
void DropTransfersOf(libusb_context* context, const libusb_device_handle* handle) {
    CompleteWhere(context, LIBUSB_TRANSFER_CANCELLED, [handle](const TransferPriv* p) {
        return !handle || p->pub->dev_handle == handle;
    });
}

// Decodes the 8-byte setup packet, whose 16-bit fields are little-endian: bytes 34 12 (hex) give
// 0x1234.
Setup ReadSetup(const unsigned char* b) {
    Setup s;
    s.requestType = b[0];
    s.request = b[1];
    s.value = static_cast<uint16_t>(b[2] | (b[3] << 8));
    s.index = static_cast<uint16_t>(b[4] | (b[5] << 8));
    s.length = static_cast<uint16_t>(b[6] | (b[7] << 8));
    return s;
}

// Lets the device answer during submission and turns its answer into a completion. The return
// value covers only malformed requests; a stall or error shows in the transfer's status.
int SubmitControl(TransferPriv* priv) {
    libusb_transfer* t = priv->pub;
    const auto length = static_cast<size_t>(t->length);
    if (length < LIBUSB_CONTROL_SETUP_SIZE) return LIBUSB_ERROR_INVALID_PARAM;
    const Setup setup = ReadSetup(t->buffer);
    // The buffer must hold the setup packet and the whole data stage: a request with length 64
    // needs a transfer of at least 72 bytes.
    if (length < LIBUSB_CONTROL_SETUP_SIZE + setup.length) return LIBUSB_ERROR_INVALID_PARAM;
    // An own reference keeps the device alive through the unplug below, which removes it from the
    // list of plugged devices.
    const std::shared_ptr<SimDevice> device = priv->device;
    const ControlReply reply =
        device->core.HandleControl(setup, t->buffer + LIBUSB_CONTROL_SETUP_SIZE);
    switch (reply.answer) {
        case Answer::kData:
            // The count leaves out the 8 setup bytes. An IN request reports what the device
            // supplied, an OUT request its full data stage.
            Complete(priv, LIBUSB_TRANSFER_COMPLETED, setup.IsIn() ? reply.length : setup.length);
            break;
        case Answer::kStall:
            Complete(priv, LIBUSB_TRANSFER_STALL, 0);
            break;
        case Answer::kError:
            Complete(priv, LIBUSB_TRANSFER_ERROR, 0);
            break;
        case Answer::kDisconnect:
            // Completes this transfer too, with NO_DEVICE, because libusb_submit_transfer has
            // already put it on the in-flight list.
            UnplugLocked(device);
            break;
        case Answer::kNoAnswer:
            break;  // ends by its time-out or a cancel
    }
    return 0;
}

// Serves bulk and interrupt transfers. OUT data goes to the device and completes at once; an IN
// transfer joins its endpoint's queue and stays there until PumpEndpoint has something for it.
int SubmitBulk(TransferPriv* priv) {
    libusb_transfer* t = priv->pub;
    SimDevice& device = *priv->device;
    if (t->endpoint & LIBUSB_ENDPOINT_IN) {
        priv->onEndpoint = true;
        device.waitingIn[t->endpoint].push_back(priv);
        // Data may already be waiting, in which case the transfer completes before submission
        // returns.
        PumpEndpoint(device, t->endpoint);
    } else if (device.core.HandleBulkOut(t->endpoint, t->buffer, static_cast<size_t>(t->length))) {
        Complete(priv, LIBUSB_TRANSFER_COMPLETED, t->length);
    } else {
        Complete(priv, LIBUSB_TRANSFER_STALL, 0);
    }
    return 0;
}

// Submits a transfer and handles events until its callback has run. It overwrites the transfer's
// callback and user_data. Zero means the transfer ended, in whatever way; the caller must still
// look at its status.
int SyncTransfer(libusb_transfer* transfer, libusb_context* context) {
    int completed = 0;
    transfer->user_data = &completed;
    transfer->callback = [](libusb_transfer* t) { *static_cast<int*>(t->user_data) = 1; };
    const int submitted = libusb_submit_transfer(transfer);
    // A refused submission brings no callback, so waiting would not end.
    if (submitted < 0) return submitted;
    // The callback writes to a variable on this stack frame, so the function must not return
    // before it has run, not even when event handling fails; it then cancels and keeps waiting for
    // the callback.
    while (!completed) {
        // One second bounds a single wait, not the transfer; how long that may take is set by its
        // own timeout.
        timeval tv{1, 0};
        if (libusb_handle_events_timeout_completed(context, &tv, &completed) < 0)
            libusb_cancel_transfer(transfer);
    }
    return 0;
}

// Gives the synchronous functions their error codes. Cancelled and plain error both fall to the
// default and become LIBUSB_ERROR_IO.
int StatusToError(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return 0;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return LIBUSB_ERROR_TIMEOUT;
        case LIBUSB_TRANSFER_STALL:
            return LIBUSB_ERROR_PIPE;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return LIBUSB_ERROR_NO_DEVICE;
        case LIBUSB_TRANSFER_OVERFLOW:
            return LIBUSB_ERROR_OVERFLOW;
        default:
            return LIBUSB_ERROR_IO;
    }
}

}  // namespace

// The function-local static is built on first use, safely even when several threads arrive
// together.
Sim& State() {
    static Sim* sim = new Sim;  // never destroyed: libusb calls may come from static destructors
    return *sim;
}

// Matches waiting IN transfers with data until either runs out. A halt comes first, then queued
// chunks, then the source. It runs on submission, when the device core signals bulk data and when
// a handler polls. The caller holds the mutex.
void PumpEndpoint(SimDevice& device, uint8_t endpoint) {
    auto found = device.waitingIn.find(endpoint);
    if (found == device.waitingIn.end()) return;
    auto& queue = found->second;
    vandrel::usbsim::EndpointData& data = device.core.Endpoint(endpoint);
    while (!queue.empty()) {
        TransferPriv* p = queue.front();
        if (!data.halted && data.reorder > 0) {
            // The next data goes to the second waiting transfer, which then
            // completes first.
            if (queue.size() < 2) return;
            p = queue.next(p);
        }
        libusb_transfer* t = p->pub;
        const auto capacity = static_cast<size_t>(t->length);
        libusb_transfer_status status = LIBUSB_TRANSFER_COMPLETED;
        size_t length = 0;
        // A halted endpoint stalls every waiting transfer in turn, with zero bytes, and leaves
        // queued chunks untouched.
        if (data.halted) {
            status = LIBUSB_TRANSFER_STALL;
        } else if (!data.chunks.empty()) {
            const vandrel::usbsim::BulkChunk& chunk = data.chunks.front();
            // One chunk answers one transfer. A 600-byte chunk for a 512-byte transfer copies 512
            // bytes and reports an overflow; the other 88 are lost when the chunk is popped.
            length = std::min(chunk.data.size(), capacity);
            if (length) std::memcpy(t->buffer, chunk.data.data(), length);
            // An error set on the chunk wins over an overflow, yet the copied bytes still count in
            // the actual length.
            if (chunk.error)
                status = LIBUSB_TRANSFER_ERROR;
            else if (chunk.data.size() > capacity)
                status = LIBUSB_TRANSFER_OVERFLOW;
            // Popped only now, since chunk refers to this very element.
            data.chunks.pop_front();
        } else if (data.source) {
            const vandrel::usbsim::BulkFill fill = data.source->Fill(t->buffer, capacity);
            // The transfer keeps its place in the queue and PollSources asks again later.
            if (!fill.ready) return;
            length = std::min(fill.length, capacity);
            if (fill.overflow) status = LIBUSB_TRANSFER_OVERFLOW;
            // Comes after the overflow test, so a fault replaces the overflow status.
            switch (fill.fault) {
                case vandrel::usbsim::BulkFault::kNone:
                    break;
                case vandrel::usbsim::BulkFault::kError:
                    status = LIBUSB_TRANSFER_ERROR;
                    break;
                case vandrel::usbsim::BulkFault::kStall:
                    // The halt stays set, so the next turns of this loop stall the remaining
                    // transfers of the queue as well.
                    data.halted = true;
                    status = LIBUSB_TRANSFER_STALL;
                    length = 0;
                    break;
                case vandrel::usbsim::BulkFault::kDisconnect:
                    for (const auto& plugged : State().plugged)
                        if (plugged.get() == &device) {
                            // UnplugLocked needs a shared_ptr while this function has only a
                            // reference, hence the search. A copy is passed because the call
                            // erases the very list element that plugged refers to, and the loop
                            // must stop right after for the same reason.
                            UnplugLocked(std::shared_ptr<SimDevice>(plugged));
                            break;
                        }
                    // The unplug has already completed p along with the device's other transfers.
                    return;
            }
        } else {
            return;
        }
        // One swap is used up only if the second transfer really got an answer. With reorder at 1
        // and transfers A and B waiting, B takes the first data and completes, then A takes the
        // next. A stall raised just above does not use up a swap.
        if (!data.halted && data.reorder > 0 && p != queue.front()) --data.reorder;
        // Also removes p from the queue through LeaveEndpoint, which is what moves the loop
        // forward.
        Complete(p, status, static_cast<int>(length));
    }
}

// Puts a device on the bus and queues arrival events. The caller holds the mutex. Each plug takes
// a fresh id, so a device plugged again becomes a new libusb_device to every context.
std::shared_ptr<SimDevice> PlugLocked(uint8_t bus, uint8_t address, int speed,
                                      const libusb_device_descriptor& d,
                                      std::shared_ptr<CameraProfile> profile) {
    Sim& sim = State();
    auto device = std::make_shared<SimDevice>(sim.nextDeviceId++, bus, address, speed, d,
                                              d.bcdDevice, std::move(profile));
    SimDevice* raw = device.get();
    // Captures a plain pointer because the device owns the core that stores this listener; a
    // shared_ptr here could keep the device alive through itself.
    device->core.SetBulkListener([raw](uint8_t endpoint) { PumpEndpoint(*raw, endpoint); });
    sim.plugged.push_back(device);
    for (libusb_context* context : sim.contexts) {
        bool wanted = false;
        for (const Hotplug& h : context->hotplugs)
            wanted |= HotplugMatches(h, *device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        // A context without a matching registration gets no libusb_device yet; ContextDevice makes
        // one when the context first lists its devices.
        if (wanted)
            QueueHotplug(context, ContextDevice(context, device),
                         LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    }
    return device;
}

// Takes a device off the bus for all contexts; the caller holds the mutex. The object itself lives
// on while handles, transfers or user references need it, and a second call returns at once.
void UnplugLocked(const std::shared_ptr<SimDevice>& device) {
    Sim& sim = State();
    if (!device->connected) return;
    // From here on, opening the device and submitting to it fail with LIBUSB_ERROR_NO_DEVICE.
    device->connected = false;
    sim.plugged.erase(std::remove(sim.plugged.begin(), sim.plugged.end(), device),
                      sim.plugged.end());
    for (libusb_context* context : sim.contexts) {
        CompleteWhere(context, LIBUSB_TRANSFER_NO_DEVICE,
                      [&device](const TransferPriv* p) { return p->device == device; });
        auto it = context->devices.find(device->id);
        // A context that has not seen the device has no libusb_device to report as gone, so it
        // gets no event.
        if (it == context->devices.end()) continue;
        // Must come before the context's reference is dropped: each queued event adds its own,
        // which keeps the device valid for the callback.
        QueueHotplug(context, it->second, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
        libusb_device* seen = it->second;
        context->devices.erase(it);
        UnrefLocked(seen);
    }
}

}  // namespace vandrel::usbsim::detail

using namespace vandrel::usbsim::detail;

// ---- Library, contexts ------------------------------------------------------

LIBUSB_EXPORT int LIBUSB_CALL libusb_init(libusb_context** out) {
    PlugFromEnvironmentOnce();
    std::lock_guard<std::mutex> lock(State().mutex);
    Sim& sim = State();
    ++sim.initCalls;
    // A negative initStatus makes initialisation fail on demand; the attempt has been counted by
    // then.
    if (sim.initStatus < 0) return sim.initStatus;
    if (!out) {
        // All callers that pass null share one default context. Only the first creates it, and the
        // matching last libusb_exit(nullptr) destroys it.
        if (sim.defaultRefs++ == 0) {
            sim.defaultContext = new libusb_context;
            sim.contexts.push_back(sim.defaultContext);
        }
        return 0;
    }
    *out = new libusb_context;
    sim.contexts.push_back(*out);
    return 0;
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_exit(libusb_context* context) {
    std::lock_guard<std::mutex> lock(State().mutex);
    Sim& sim = State();
    ++sim.exitCalls;
    if (!context) {
        // Surplus calls do nothing, and earlier ones only lower the count while others still use
        // the default context.
        if (sim.defaultRefs == 0 || --sim.defaultRefs > 0) return;
        context = sim.defaultContext;
        sim.defaultContext = nullptr;
    }
    sim.contexts.erase(std::remove(sim.contexts.begin(), sim.contexts.end(), context),
                       sim.contexts.end());
    // Unfinished transfers are dropped without a callback. Making them idle matters, because
    // libusb_free_transfer would otherwise reach into the context deleted below.
    while (TransferPriv* p = context->inflight.pop_front()) {
        LeaveEndpoint(p);
        p->state = TransferPriv::kIdle;
    }
    while (TransferPriv* p = context->ready.pop_front()) p->state = TransferPriv::kIdle;
    // Events that were not delivered still hold device references, and so does the context's own
    // map. A device the user has referenced survives both loops.
    for (const HotplugEvent& e : context->hotplugEvents) UnrefLocked(e.device);
    for (auto& [id, device] : context->devices) UnrefLocked(device);
    delete context;
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_set_debug(libusb_context*, int) {}

LIBUSB_EXPORT int LIBUSB_CALL libusb_set_option(libusb_context*, enum libusb_option, ...) {
    return 0;
}

// The structure is static, so the returned pointer stays valid for the life of the program.
LIBUSB_EXPORT const struct libusb_version* LIBUSB_CALL libusb_get_version(void) {
    static const libusb_version version{1, 0, 26, 0, "-sim", "simulated camera bus"};
    return &version;
}

// Hot plug is the one optional feature announced; any other query gets 0, which fits the kernel
// driver calls below that do nothing.
LIBUSB_EXPORT int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
    return capability == LIBUSB_CAP_HAS_CAPABILITY || capability == LIBUSB_CAP_HAS_HOTPLUG;
}

LIBUSB_EXPORT const char* LIBUSB_CALL libusb_error_name(int code) {
    // Errors are negative and transfer statuses positive, so one switch can serve both; they share
    // only the value 0.
    switch (code) {
        case LIBUSB_ERROR_IO:
            return "LIBUSB_ERROR_IO";
        case LIBUSB_ERROR_INVALID_PARAM:
            return "LIBUSB_ERROR_INVALID_PARAM";
        case LIBUSB_ERROR_ACCESS:
            return "LIBUSB_ERROR_ACCESS";
        case LIBUSB_ERROR_NO_DEVICE:
            return "LIBUSB_ERROR_NO_DEVICE";
        case LIBUSB_ERROR_NOT_FOUND:
            return "LIBUSB_ERROR_NOT_FOUND";
        case LIBUSB_ERROR_BUSY:
            return "LIBUSB_ERROR_BUSY";
        case LIBUSB_ERROR_TIMEOUT:
            return "LIBUSB_ERROR_TIMEOUT";
        case LIBUSB_ERROR_OVERFLOW:
            return "LIBUSB_ERROR_OVERFLOW";
        case LIBUSB_ERROR_PIPE:
            return "LIBUSB_ERROR_PIPE";
        case LIBUSB_ERROR_INTERRUPTED:
            return "LIBUSB_ERROR_INTERRUPTED";
        case LIBUSB_ERROR_NO_MEM:
            return "LIBUSB_ERROR_NO_MEM";
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return "LIBUSB_ERROR_NOT_SUPPORTED";
        case LIBUSB_ERROR_OTHER:
            return "LIBUSB_ERROR_OTHER";
        case LIBUSB_TRANSFER_ERROR:
            return "LIBUSB_TRANSFER_ERROR";
        case LIBUSB_TRANSFER_TIMED_OUT:
            return "LIBUSB_TRANSFER_TIMED_OUT";
        case LIBUSB_TRANSFER_CANCELLED:
            return "LIBUSB_TRANSFER_CANCELLED";
        case LIBUSB_TRANSFER_STALL:
            return "LIBUSB_TRANSFER_STALL";
        case LIBUSB_TRANSFER_NO_DEVICE:
            return "LIBUSB_TRANSFER_NO_DEVICE";
        case LIBUSB_TRANSFER_OVERFLOW:
            return "LIBUSB_TRANSFER_OVERFLOW";
        case 0:
            return "LIBUSB_SUCCESS / LIBUSB_TRANSFER_COMPLETED";
        default:
            return "**UNKNOWN**";
    }
}

LIBUSB_EXPORT const char* LIBUSB_CALL libusb_strerror(int code) {
    switch (code) {
        case LIBUSB_SUCCESS:
            return "Success";
        case LIBUSB_ERROR_IO:
            return "Input/Output Error";
        case LIBUSB_ERROR_INVALID_PARAM:
            return "Invalid parameter";
        case LIBUSB_ERROR_ACCESS:
            return "Access denied (insufficient permissions)";
        case LIBUSB_ERROR_NO_DEVICE:
            return "No such device (it may have been disconnected)";
        case LIBUSB_ERROR_NOT_FOUND:
            return "Entity not found";
        case LIBUSB_ERROR_BUSY:
            return "Resource busy";
        case LIBUSB_ERROR_TIMEOUT:
            return "Operation timed out";
        case LIBUSB_ERROR_OVERFLOW:
            return "Overflow";
        case LIBUSB_ERROR_PIPE:
            return "Pipe error";
        case LIBUSB_ERROR_INTERRUPTED:
            return "System call interrupted (perhaps due to signal)";
        case LIBUSB_ERROR_NO_MEM:
            return "Insufficient memory";
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return "Operation not supported or unimplemented on this platform";
        // Takes LIBUSB_ERROR_OTHER as well as unknown codes.
        default:
            return "Other error";
    }
}

// ---- Devices ----------------------------------------------------------------

LIBUSB_EXPORT ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* context,
                                                         libusb_device*** list) {
    std::lock_guard<std::mutex> lock(State().mutex);
    context = ContextOf(context);
    if (!context || !list) return LIBUSB_ERROR_INVALID_PARAM;
    const auto& plugged = State().plugged;
    // One more entry than there are devices, zeroed by calloc, forms the null terminator that
    // libusb_free_device_list relies on. An empty bus thus returns 0 and a list that still has to
    // be freed.
    auto** out =
        static_cast<libusb_device**>(std::calloc(plugged.size() + 1, sizeof(libusb_device*)));
    if (!out) return LIBUSB_ERROR_NO_MEM;
    for (size_t i = 0; i < plugged.size(); ++i) {
        out[i] = ContextDevice(context, plugged[i]);
        // Every entry carries a reference for the caller, besides the one the context's map holds.
        ++out[i]->refs;
    }
    *list = out;
    return static_cast<ssize_t>(plugged.size());
}

// With unref set, the references taken by libusb_get_device_list are given back; without it they
// pass to the caller, who must drop them one by one.
LIBUSB_EXPORT void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref) {
    if (!list) return;
    if (unref) {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (libusb_device** d = list; *d; ++d) UnrefLocked(*d);
    }
    std::free(list);
}

LIBUSB_EXPORT libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* device) {
    std::lock_guard<std::mutex> lock(State().mutex);
    ++device->refs;
    return device;
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_unref_device(libusb_device* device) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    UnrefLocked(device);
}

LIBUSB_EXPORT uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* device) {
    return device->sim->bus;
}
// Gives the same number as libusb_get_device_address; the simulated bus keeps no separate port.
LIBUSB_EXPORT uint8_t LIBUSB_CALL libusb_get_port_number(libusb_device* device) {
    return device->sim->address;
}
LIBUSB_EXPORT uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* device) {
    return device->sim->address;
}
LIBUSB_EXPORT int LIBUSB_CALL libusb_get_device_speed(libusb_device* device) {
    return device->sim->speed;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* device,
                                                           libusb_device_descriptor* out) {
    *out = device->sim->descriptor;
    return 0;
}

// The endpoint is ignored: the answer is 1024 from SuperSpeed upwards and 512 for anything slower.
LIBUSB_EXPORT int LIBUSB_CALL libusb_get_max_packet_size(libusb_device* device, unsigned char) {
    return device->sim->speed >= LIBUSB_SPEED_SUPER ? 1024 : 512;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_open(libusb_device* device, libusb_device_handle** out) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *device->sim;
    // A libusb_device can outlive its unplugging through references, so being handed one does not
    // mean the device is still there.
    if (!sim.connected) return LIBUSB_ERROR_NO_DEVICE;
    if (sim.openStatus < 0) return sim.openStatus;
    // The handle's own reference lets the caller free the device list while the handle stays open;
    // libusb_close drops it.
    ++device->refs;
    *out = new libusb_device_handle{device, device->context};
    ++sim.openHandles;
    sim.core.Record(JournalKind::kOpen);
    return 0;
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    // The handle's context is used only if it is still registered, since libusb_exit may have
    // deleted it before the handle was closed.
    for (libusb_context* context : State().contexts)
        if (context == handle->context) DropTransfersOf(context, handle);
    // Only the claiming handle clears the device's flag, so closing another handle leaves the
    // claim in place.
    if (handle->claimed) sim.claimed = false;
    --sim.openHandles;
    sim.core.Record(JournalKind::kClose);
    // Must come before the handle is deleted, as the device is reached through it.
    UnrefLocked(handle->device);
    delete handle;
}

LIBUSB_EXPORT libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* handle) {
    return handle->device;
}

LIBUSB_EXPORT libusb_device_handle* LIBUSB_CALL
libusb_open_device_with_vid_pid(libusb_context* context, uint16_t vendorId, uint16_t productId) {
    libusb_device** list = nullptr;
    // On failure n is negative and list stays null: the loop is skipped, freeing null does nothing
    // and the result is null.
    const ssize_t n = libusb_get_device_list(context, &list);
    libusb_device_handle* handle = nullptr;
    for (ssize_t i = 0; i < n && !handle; ++i) {
        const libusb_device_descriptor& d = list[i]->sim->descriptor;
        // The search ends at the first matching device whether or not it opens, so a second
        // identical one is not tried after a failure.
        if (d.idVendor == vendorId && d.idProduct == productId && libusb_open(list[i], &handle) < 0)
            break;
    }
    // Drops the list's references; an opened handle has its own and stays valid.
    libusb_free_device_list(list, 1);
    return handle;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle* handle,
                                                                   int enable) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    // The setting is only stored and entered in the journal; there is no kernel driver to detach
    // here.
    sim.autoDetach = enable ? 1 : 0;
    sim.core.Record(JournalKind::kAutoDetach, 0, static_cast<uint16_t>(sim.autoDetach));
    return 0;
}

// No kernel driver is ever bound to a simulated device, so this reports none and the two calls
// after it find nothing to detach or attach.
LIBUSB_EXPORT int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle*, int) {
    return 0;
}
LIBUSB_EXPORT int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle*, int) {
    return LIBUSB_ERROR_NOT_FOUND;
}
LIBUSB_EXPORT int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle*, int) {
    return LIBUSB_ERROR_NOT_FOUND;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interface) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    if (!sim.connected) return LIBUSB_ERROR_NO_DEVICE;
    if (!DeclaresInterface(sim, interface)) return LIBUSB_ERROR_NOT_FOUND;
    if (sim.claimStatus < 0) return sim.claimStatus;
    // One flag covers the whole device, whichever interface was named. The handle that holds the
    // claim may claim again; any other is refused until it is released.
    if (sim.claimed && !handle->claimed) return LIBUSB_ERROR_BUSY;
    sim.claimed = handle->claimed = true;
    sim.core.Record(JournalKind::kClaim, 0, 0, static_cast<uint16_t>(interface));
    return 0;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle,
                                                       int interface) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Only the claiming handle can release. There is no test for connection, so a claim can be
    // given back after an unplug as well.
    if (!DeclaresInterface(*handle->device->sim, interface) || !handle->claimed)
        return LIBUSB_ERROR_NOT_FOUND;
    handle->claimed = false;
    handle->device->sim->claimed = false;
    return 0;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_clear_halt(libusb_device_handle* handle,
                                                unsigned char endpoint) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    if (!sim.connected) return LIBUSB_ERROR_NO_DEVICE;
    sim.core.Record(JournalKind::kClearHalt, endpoint);
    // Transfers submitted from now on get data again instead of a stall.
    sim.core.SetHalted(endpoint, false);
    return 0;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_reset_device(libusb_device_handle* handle) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    if (!sim.connected) return LIBUSB_ERROR_NO_DEVICE;
    sim.core.Record(JournalKind::kReset);
    // A forced failure comes after the journal entry, so the attempt is on record, but the
    // device's state is left alone.
    if (sim.resetStatus < 0) return sim.resetStatus;
    sim.core.HandleReset();
    return 0;
}

LIBUSB_EXPORT unsigned char* LIBUSB_CALL libusb_dev_mem_alloc(libusb_device_handle* handle,
                                                              size_t length) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    void* memory = nullptr;
    if (sim.connected && sim.deviceMemory && length > 0)
        memory = std::aligned_alloc(4096, (length + 4095) & ~size_t{4095});
    // Remembered so that libusb_dev_mem_free can tell this device's buffers from other pointers.
    if (memory) sim.deviceMemoryBuffers[memory] = length;
    sim.core.Record(JournalKind::kDeviceMemory, 0, memory ? 1 : 0);
    return static_cast<unsigned char*>(memory);
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_dev_mem_free(libusb_device_handle* handle,
                                                  unsigned char* buffer, size_t) {
    std::lock_guard<std::mutex> lock(State().mutex);
    SimDevice& sim = *handle->device->sim;
    // Erasing first decides ownership: an unknown pointer, or one freed already, is refused and
    // does not reach free.
    if (sim.deviceMemoryBuffers.erase(buffer) == 0) return LIBUSB_ERROR_INVALID_PARAM;
    std::free(buffer);
    return 0;
}

// ---- Transfers --------------------------------------------------------------

LIBUSB_EXPORT libusb_transfer* LIBUSB_CALL libusb_alloc_transfer(int isoPackets) {
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Makes the next allocations fail on demand: with failAllocations at 2, two calls return
        // null and the third succeeds.
        if (State().failAllocations > 0) {
            --State().failAllocations;
            return nullptr;
        }
    }
    if (isoPackets < 0) return nullptr;
    // The isochronous packet descriptors lie directly behind the public structure, so their space
    // belongs to the same block.
    const size_t publicSize = sizeof(libusb_transfer) + static_cast<size_t>(isoPackets) *
                                                            sizeof(libusb_iso_packet_descriptor);
    char* block = static_cast<char*>(::operator new(kPrivOffset + publicSize, std::nothrow));
    if (!block) return nullptr;
    // The private part is constructed properly because it has members such as a shared_ptr, while
    // the public part is plain data and is zeroed.
    auto* priv = new (block) TransferPriv;
    auto* transfer = reinterpret_cast<libusb_transfer*>(block + kPrivOffset);
    std::memset(static_cast<void*>(transfer), 0, publicSize);
    transfer->num_iso_packets = isoPackets;
    priv->pub = transfer;
    return transfer;
}

LIBUSB_EXPORT void LIBUSB_CALL libusb_free_transfer(libusb_transfer* transfer) {
    if (!transfer) return;
    TransferPriv* priv = Priv(transfer);
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (priv->state == TransferPriv::kInFlight) {
            // Freed while in flight: a caller bug, but keep the host consistent.
            LeaveEndpoint(priv);
            priv->context->inflight.remove(priv);
        } else if (priv->state == TransferPriv::kDone) {
            // Taken off the ready list, or a later round would run the callback of freed memory.
            priv->context->ready.remove(priv);
        }
    }
    // With this flag the buffer goes to free, so it must have come from malloc or a relative.
    if ((transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) && transfer->buffer)
        std::free(transfer->buffer);
    // Run by hand, as the object was built by placement new; it lets go of the transfer's device
    // reference. priv is also the start of the block, so this address is the one to give back.
    priv->~TransferPriv();
    ::operator delete(static_cast<void*>(priv));
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_submit_transfer(libusb_transfer* transfer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    TransferPriv* priv = Priv(transfer);
    // Refuses transfers in flight and also those that are done but whose callback has not been
    // started yet.
    if (priv->state != TransferPriv::kIdle) return LIBUSB_ERROR_BUSY;
    libusb_device_handle* handle = transfer->dev_handle;
    if (!handle) return LIBUSB_ERROR_INVALID_PARAM;
    const std::shared_ptr<SimDevice>& device = handle->device->sim;
    if (!device->connected) return LIBUSB_ERROR_NO_DEVICE;
    if (transfer->length < 0 || (transfer->length > 0 && !transfer->buffer))
        return LIBUSB_ERROR_INVALID_PARAM;

    priv->context = handle->context;
    priv->device = device;
    // A timeout of 0 means no limit, and the deadline computed next is then ignored.
    priv->hasDeadline = transfer->timeout != 0;
    priv->deadline = Clock::now() + std::chrono::milliseconds(transfer->timeout);
    priv->onEndpoint = false;
    // Holds only when a callback resubmits its own transfer; the time since that callback began is
    // recorded.
    if (priv == t_callbackOf) {
        State().resubmitLatency.Record(static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t_callbackStart)
                .count()));
    }
    // Must precede the device's answer below: Complete ignores a transfer that is not in flight
    // and takes it off the list it is put on here.
    priv->state = TransferPriv::kInFlight;
    priv->context->inflight.push_back(priv);
    transfer->actual_length = 0;

    int status;
    switch (transfer->type) {
        case LIBUSB_TRANSFER_TYPE_CONTROL:
            status = SubmitControl(priv);
            break;
        case LIBUSB_TRANSFER_TYPE_BULK:
        case LIBUSB_TRANSFER_TYPE_INTERRUPT:
            status = SubmitBulk(priv);
            break;
        default:
            status = LIBUSB_ERROR_NOT_SUPPORTED;
            break;
    }
    // Undoes the bookkeeping of a refused submission. The transfer can be submitted again, and no
    // callback follows. Nothing refused here has been queued on an endpoint, so the in-flight list
    // is all there is to repair.
    if (status < 0) {
        priv->context->inflight.remove(priv);
        priv->state = TransferPriv::kIdle;
    } else if (priv->state == TransferPriv::kInFlight) {
        // A handler already waiting looks again: its wake-up (the next poll
        // of a source, the earliest time-out) may now come sooner.
        priv->context->wake.notify_all();
    }
    return status;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_cancel_transfer(libusb_transfer* transfer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    TransferPriv* priv = Priv(transfer);
    // Too late for a transfer that is already done; its real result will be delivered.
    if (priv->state != TransferPriv::kInFlight) return LIBUSB_ERROR_NOT_FOUND;
    // The callback does not run here but in a later event round, so the transfer must stay
    // allocated until then.
    Complete(priv, LIBUSB_TRANSFER_CANCELLED, 0);
    return 0;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* context,
                                                                     struct timeval* tv,
                                                                     int* completed) {
    return HandleEvents(context, tv, completed);
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_handle_events_timeout(libusb_context* context,
                                                           struct timeval* tv) {
    return HandleEvents(context, tv, nullptr);
}

// Without a time-out of its own, so the 60-second limit of HandleEvents applies.
LIBUSB_EXPORT int LIBUSB_CALL libusb_handle_events(libusb_context* context) {
    return HandleEvents(context, nullptr, nullptr);
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_handle_events_completed(libusb_context* context,
                                                             int* completed) {
    return HandleEvents(context, nullptr, completed);
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* handle,
                                                      uint8_t requestType, uint8_t request,
                                                      uint16_t value, uint16_t index,
                                                      unsigned char* data, uint16_t length,
                                                      unsigned int timeout) {
    // Waiting for the result inside a callback of the same context would block the thread that has
    // to deliver it.
    if (HandlingOnThisThread(handle->context)) return LIBUSB_ERROR_BUSY;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    auto* buffer = static_cast<unsigned char*>(std::malloc(LIBUSB_CONTROL_SETUP_SIZE + length));
    // Either allocation may have failed alone; both release calls accept null.
    if (!transfer || !buffer) {
        std::free(buffer);
        libusb_free_transfer(transfer);
        return LIBUSB_ERROR_NO_MEM;
    }
    libusb_fill_control_setup(buffer, requestType, request, value, index, length);
    if (!(requestType & LIBUSB_ENDPOINT_IN) && length)
        std::memcpy(buffer + LIBUSB_CONTROL_SETUP_SIZE, data, length);
    libusb_fill_control_transfer(transfer, handle, buffer, nullptr, nullptr, timeout);
    // Hands the buffer to the transfer, so libusb_free_transfer below releases both, also after a
    // failed submission.
    transfer->flags = LIBUSB_TRANSFER_FREE_BUFFER;
    int result = SyncTransfer(transfer, handle->context);
    if (result == 0) {
        // Only the bytes that arrived are copied, so the rest of the caller's buffer stays
        // unchanged after a short answer.
        if ((requestType & LIBUSB_ENDPOINT_IN) && transfer->actual_length > 0)
            std::memcpy(data, libusb_control_transfer_get_data(transfer),
                        static_cast<size_t>(transfer->actual_length));
        // Success returns the number of data bytes, without the setup packet.
        result = transfer->status == LIBUSB_TRANSFER_COMPLETED ? transfer->actual_length
                                                               : StatusToError(transfer->status);
    }
    libusb_free_transfer(transfer);
    return result;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle,
                                                   unsigned char endpoint, unsigned char* data,
                                                   int length, int* transferred,
                                                   unsigned int timeout) {
    if (HandlingOnThisThread(handle->context)) return LIBUSB_ERROR_BUSY;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer) return LIBUSB_ERROR_NO_MEM;
    // Works on the caller's buffer directly, without a copy; SyncTransfer fills in the callback
    // and user data left null here.
    libusb_fill_bulk_transfer(transfer, handle, endpoint, data, length, nullptr, nullptr, timeout);
    int result = SyncTransfer(transfer, handle->context);
    if (result == 0) {
        // Set even when the transfer failed, since an overflow or error can leave part of the data
        // in the buffer. It is not touched if submission was refused.
        if (transferred) *transferred = transfer->actual_length;
        result = StatusToError(transfer->status);
    }
    libusb_free_transfer(transfer);
    return result;
}

LIBUSB_EXPORT int LIBUSB_CALL libusb_interrupt_transfer(libusb_device_handle* handle,
                                                        unsigned char endpoint, unsigned char* data,
                                                        int length, int* transferred,
                                                        unsigned int timeout) {
    // Submission treats interrupt and bulk endpoints alike, so the transfer type makes no
    // difference here.
    return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeout);
}

// ---- Hot plug ---------------------------------------------------------------

LIBUSB_EXPORT int LIBUSB_CALL libusb_hotplug_register_callback(
    libusb_context* context, int events, int flags, int vendorId, int productId, int deviceClass,
    libusb_hotplug_callback_fn callback, void* userData, libusb_hotplug_callback_handle* out) {
    if (!callback ||
        !(events & (LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)))
        return LIBUSB_ERROR_INVALID_PARAM;
    std::vector<libusb_device*> present;
    Lock lock(State().mutex);
    context = ContextOf(context);
    if (!context) return LIBUSB_ERROR_INVALID_PARAM;
    const Hotplug h{
        context->nextHotplug++, events, vendorId, productId, deviceClass, callback, userData};
    // Registered under the same lock that guards the listing below, so a device is reported either
    // by the listing or by a queued arrival event, not by both and not by neither.
    context->hotplugs.push_back(h);
    if (out) *out = h.handle;
    if ((flags & LIBUSB_HOTPLUG_ENUMERATE) && (events & LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)) {
        for (const auto& device : State().plugged) {
            if (!HotplugMatches(h, *device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)) continue;
            libusb_device* d = ContextDevice(context, device);
            // Keeps the device valid if it is unplugged between the unlock and its callback.
            ++d->refs;
            present.push_back(d);
        }
    }
    // The callback may open the device or call other functions that take the mutex.
    lock.unlock();
    // Devices already there are reported at once, on the registering thread.
    bool deregister = false;
    for (libusb_device* d : present) {
        if (!deregister)
            deregister = callback(context, d, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, userData) == 1;
        // Done for every collected device, also for those no longer reported after the callback
        // asked to be removed.
        libusb_unref_device(d);
    }
    if (deregister) libusb_hotplug_deregister_callback(context, h.handle);
    return 0;
}

LIBUSB_EXPORT void LIBUSB_CALL
libusb_hotplug_deregister_callback(libusb_context* context, libusb_hotplug_callback_handle handle) {
    std::lock_guard<std::mutex> lock(State().mutex);
    context = ContextOf(context);
    if (!context) return;
    auto& list = context->hotplugs;
    // Events already queued for this handle stay in the queue; RunHotplugEvents finds no
    // registration for them, skips the callback and drops their references.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Hotplug& h) { return h.handle == handle; }),
               list.end());
}

LIBUSB_EXPORT void* LIBUSB_CALL
libusb_hotplug_get_user_data(libusb_context* context, libusb_hotplug_callback_handle handle) {
    std::lock_guard<std::mutex> lock(State().mutex);
    context = ContextOf(context);
    if (!context) return nullptr;
    for (const Hotplug& h : context->hotplugs)
        if (h.handle == handle) return h.userData;
    // An unknown handle and a registration made with null user data give the same answer.
    return nullptr;
}
