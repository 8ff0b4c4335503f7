/*
 * Finds network cameras and keeps them served from one engine thread, which broadcasts discovery
 * on each adapter, reads replies and command answers, and removes cameras that fall silent. A
 * second thread only watches for route changes, counts them in changes_ and wakes the engine,
 * which then rescans the adapters itself. The adapter list and camera map are changed on the
 * engine thread under mutex_, so that thread reads them without the lock while other threads must
 * take it. Start returns once both threads run; stopping ends the engine first and then the
 * watcher.
 */
#include "net/gnet.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/clock.h"
#include "base/log.h"
#include "net/adapter_watch.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

// Upper limit of one wait in the watcher, after which it looks at running_ again even without a
// wake-up byte.
constexpr int kWatcherWaitMs = 3000;

}  // namespace

GNet::GNet(std::unique_ptr<AdapterSource> source, Callback callback, void* context)
    : source_(std::move(source)), callback_(callback), context_(context) {
    wake_ = MakeLoopbackSocket();
    watcherWake_ = MakeLoopbackSocket();
    link_ = std::make_shared<EngineLink>(*this);
}

// The threads must have ended before the members they use are destroyed, so Stop comes first.
GNet::~GNet() {
    Stop();
    link_->Detach();
}

bool GNet::Start() {
    if (started_) return true;
    // Without its wake-up socket the engine thread could never be told to end.
    if (!wake_.valid()) return false;
    VLOG_DEBUG("%s", "init");
    // Set before the thread starts, because loop() ends as soon as it reads false. If the thread
    // cannot be created, the flag is taken back.
    running_.store(true, std::memory_order_release);
    try {
        engineThread_.Start([this] { loop(); });
    } catch (const std::system_error& e) {
        VLOG_ERROR("%s: ex = %s", "init", e.what());
        running_.store(false, std::memory_order_release);
        return false;
    }
    // The watcher fulfils this promise, and the engine starts the watcher after listing the
    // adapters. When the wait ends, both threads are running and the first adapter list is
    // complete.
    threadsRunning_.get_future().wait();
    started_ = true;
    return true;
}

void GNet::Stop() {
    if (!started_ || !engineThread_.Attached()) return;
    VLOG_DEBUG("%s", "fini");
    // The flag is cleared before the wake-up byte is sent. The other way round, the engine could
    // wake, still read true and go back to waiting.
    running_.store(false, std::memory_order_release);
    SendWakeByte(wake_.fd());
    engineThread_.Join();
    if (watcherThread_.Attached()) {
        SendWakeByte(watcherWake_.fd());
        watcherThread_.Join();
    }
}

// Like Stop, but gives up after a time and returns false if a thread is still running. The limit
// applies to each thread in turn, so the call can take up to twice waitMs.
bool GNet::StopWithin(uint32_t waitMs) {
    if (!started_ || !engineThread_.Attached()) return true;
    VLOG_DEBUG("%s", "fini");
    running_.store(false, std::memory_order_release);
    SendWakeByte(wake_.fd());
    // The engine thread starts the watcher: only once it has ended is the
    // watcher's thread object safe to look at.
    if (!engineThread_.EndWithin(waitMs)) return false;
    if (!watcherThread_.Attached()) return true;
    SendWakeByte(watcherWake_.fd());
    return watcherThread_.EndWithin(waitMs);
}

void GNet::Wake() const {
    SendWakeByte(wake_.fd());
}

// Gives ids from 1 to 255. A counter value of 255 would wrap to 0, which stands for no session, so
// it is skipped: after 255 comes 1.
uint8_t GNet::NextSessionId() {
    uint8_t old;
    do {
        old = sessionIds_.fetch_add(1, std::memory_order_relaxed);
    } while (old == 255);
    return static_cast<uint8_t>(old + 1);
}

// An id starting with '~' is looked up by map key, one starting with '#' by IP address; any other
// form finds nothing. The shared pointer keeps the camera alive for the caller even if the engine
// removes it from the map meanwhile.
std::shared_ptr<GCam> GNet::FindCamera(const char* id) const {
    std::shared_ptr<GCam> found;
    if (!id) return found;
    std::lock_guard<std::mutex> lock(mutex_);
    if (id[0] == '~') {
        const auto it = cameras_.find(id + 1);
        if (it != cameras_.end()) found = it->second;
    } else if (id[0] == '#') {
        for (const auto& [key, camera] : cameras_)
            if (camera->desc().ip == id + 1) found = camera;
    }
    return found;
}

void GNet::AppendGigeCameras(DeviceList& list) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, camera] : cameras_) list.push_back(camera->deviceRecord());
}

std::string GNet::NameOf(const GCam& camera) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return camera.name();
}

size_t GNet::CameraCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cameras_.size();
}

// The flag in each entry tells whether the discovery socket is open. It is false for an adapter
// that has gone but is still kept for a camera.
std::vector<ListedAdapter> GNet::Adapters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ListedAdapter> listed;
    for (const auto& adapter : adapters_)
        listed.push_back({adapter->Info(), adapter->discovery.valid()});
    return listed;
}

void GNet::Notify() const {
    if (callback_) callback_(context_);
}

void GNet::ListAdapters() {
    for (const AdapterInfo& info : source_->Enumerate()) {
        auto adapter = std::make_shared<GAdapter>(info);
        // An adapter whose sockets cannot be set up is left out of the list.
        if (!sockpair(*adapter)) continue;
        VLOG_DEBUG("%s: %s, mtu = %d, ifindex = %d", "initloop",
                   DottedAddress(adapter->address).c_str(), adapter->mtu, adapter->ifindex);
        // Held only for the insertion, so enumerating adapters and opening sockets do not block
        // other threads.
        std::lock_guard<std::mutex> lock(mutex_);
        adapters_.push_back(std::move(adapter));
    }
}

void GNet::loop() {
    VLOG_DEBUG("%s: <--", "loop");
    VLOG_DEBUG("%s", "initloop");
    ListAdapters();
    watcherThread_.Start([this] { notifyloop(); });
    lastDiscovery_ = ClockGetTime();

    std::vector<int> fds;
    std::vector<uint8_t> readable;
    std::vector<std::shared_ptr<GAdapter>> polledAdapters;
    std::vector<std::shared_ptr<GCam>> polledCameras;
    while (running_.load(std::memory_order_acquire)) {
        // The adapter list and the map change only on this thread, so the
        // snapshot stays true for the whole pass.
        fds.clear();
        polledAdapters.clear();
        polledCameras.clear();
        // The order of fds is fixed: the wake-up socket at index 0, then the adapters, then the
        // cameras. The reading part below walks the two snapshot vectors in the same order.
        fds.push_back(wake_.fd());
        for (const auto& adapter : adapters_) {
            if (!adapter->reply.valid()) continue;
            fds.push_back(adapter->reply.fd());
            polledAdapters.push_back(adapter);
        }
        for (const auto& [key, camera] : cameras_) {
            if (camera->commandSocket() < 0) continue;
            fds.push_back(camera->commandSocket());
            polledCameras.push_back(camera);
        }
        readable.assign(fds.size(), 0);
        const int ready =
            socket_calls::WaitReadable(fds.data(), readable.data(), fds.size(), kPassWaitMs);
        counters_.passes.fetch_add(1, std::memory_order_relaxed);
        // Tested again right after the wait, so a stop request ends the loop without another pass
        // of work.
        if (!running_.load(std::memory_order_acquire)) break;

        const uint32_t now = ClockGetTime();
        Dispatch(now);
        // Discovery and time-outs are handled in passes where nothing was readable. An answer
        // already waiting in a socket is thus read before its camera is judged silent.
        if (ready <= 0) {
            if (ClockElapsed(lastDiscovery_, now) >= kDiscoveryIntervalMs) {
                lastDiscovery_ = now;
                BroadcastDiscovery();
            }
            CheckIdentityTimeout(now);
            SuperviseCameras(now);
        } else {
            if (readable[0]) DrainSocket(wake_.fd());
            // Advances once for every polled adapter and camera, readable or not. Skipping a step
            // would match sockets with the wrong flags. With two adapters, their flags are at 1
            // and 2 and the first camera's is at 3.
            size_t at = 1;
            for (const auto& adapter : polledAdapters)
                if (readable[at++]) ReadReplySocket(adapter);
            for (const auto& camera : polledCameras)
                if (readable[at++]) ReadCommandSocket(*camera, now);
        }
        // Taking the counter back to 0 in one step merges several changes into a single rescan. It
        // comes last in the pass, after the snapshots have been used.
        if (changes_.exchange(0) != 0) notifyproc();
    }
    VLOG_DEBUG("%s: -->", "loop");
}

void GNet::BroadcastDiscovery() {
    // Only the four header bytes are set; the rest of the request is zero.
    uint8_t request[netproto::kDiscoveryRequestLength] = {netproto::kMagic0, netproto::kMagic1, 0,
                                                          netproto::kDiscover};
    for (const auto& adapter : adapters_) {
        if (!adapter->discovery.valid()) continue;
        socksendto(adapter->discovery.fd(), request, sizeof request, adapter->broadcastTarget);
        counters_.discoveryBroadcasts.fetch_add(1, std::memory_order_relaxed);
    }
}

void GNet::ReadReplySocket(const std::shared_ptr<GAdapter>& adapter) {
    uint8_t datagram[netproto::kMaxDatagram];
    sockaddr_in sender{};
    const long n = socket_calls::ReceiveFrom(adapter->reply.fd(), datagram, sizeof datagram, sender);
    // Four header bytes are the minimum, since byte 3 holds the kind of message. The test also
    // drops receive errors, which come as negative lengths.
    if (n <= 3 || !netproto::HasMagic(datagram, static_cast<size_t>(n))) return;
    if (datagram[3] == netproto::kDiscover)
        discovery(datagram + 4, static_cast<size_t>(n) - 4, adapter, sender);
    else if (datagram[3] == netproto::kResult && n > 11)
        OnIdentityResult(datagram, static_cast<size_t>(n), ClockGetTime());
}

void GNet::ReadCommandSocket(GCam& camera, uint32_t now) {
    uint8_t datagram[netproto::kMaxDatagram];
    const long n = socket_calls::Receive(camera.commandSocket(), datagram, sizeof datagram);
    // Empty datagrams and receive errors are passed over; silence is dealt with by the time-out
    // checks.
    if (n > 0) camera.onread(datagram, static_cast<size_t>(n), now);
}

void GNet::Dispatch(uint32_t now) {
    DispatchIdentity(now);
    for (const auto& [key, camera] : cameras_) camera->triggerreq(now);
}

void GNet::SuperviseCameras(uint32_t now) {
    for (const auto& [key, camera] : cameras_) {
        camera->CheckTimeouts(now);
        camera->SuperviseStream(now);
    }
    if (RemoveSilentCameras(now)) {
        // Called after RemoveSilentCameras has released mutex_, so the callback may call methods
        // such as AppendGigeCameras that lock it again. The rescan asked for next takes place at
        // the end of the same pass.
        Notify();
        cleanadapter(true);
    }
}

bool GNet::RemoveSilentCameras(uint32_t now) {
    bool removed = false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = cameras_.begin(); it != cameras_.end();) {
        GCam& camera = *it->second;
        if (camera.Vanished(now)) {
            VLOG_ERROR("%s: disconnect, ip = %s", "timeout", camera.desc().ip.c_str());
            // Erasing drops only the map's reference; a handle that still holds the camera keeps
            // the object alive. The returned iterator is the next entry, so the loop must not
            // advance it again.
            it = cameras_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

// Reads cameras_ without locking, as cleanadapter already holds mutex_ when it calls this.
bool GNet::Referenced(const GAdapter& adapter) const {
    return std::any_of(cameras_.begin(), cameras_.end(), [&adapter](const auto& entry) {
        return entry.second->adapter().get() == &adapter;
    });
}

void GNet::cleanadapter(bool rescan) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = adapters_.begin(); it != adapters_.end();) {
            const GAdapter& adapter = **it;
            // An adapter goes only when its discovery socket is closed and no camera still points
            // to it.
            if (!adapter.discovery.valid() && !Referenced(adapter)) {
                VLOG_DEBUG("%s: %s, ifindex = %d", "cleanadapter",
                           DottedAddress(adapter.address).c_str(), adapter.ifindex);
                it = adapters_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (rescan) changes_.fetch_add(1);
}

void GNet::notifyproc() {
    VLOG_DEBUG("%s", "notifyproc");
    // Enumerated before the lock is taken, so other threads are not held up by the system query.
    const std::vector<AdapterInfo> fresh = source_->Enumerate();
    unsigned closed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& adapter : adapters_) {
            if (!adapter->discovery.valid()) continue;
            const AdapterInfo info = adapter->Info();
            const bool present =
                std::any_of(fresh.begin(), fresh.end(),
                            [&info](const AdapterInfo& f) { return SameAdapterExact(f, info); });
            if (present) continue;
            VLOG_DEBUG("%s: del, %s, ifindex = %d", "notifyproc",
                       DottedAddress(adapter->address).c_str(), adapter->ifindex);
            // Closing the sockets takes the adapter out of polling and discovery at once, while
            // the entry itself stays in the list until cleanadapter finds it unreferenced.
            adapter->discovery.Close();
            adapter->reply.Close();
            ++closed;
        }
    }
    // Has to stand outside the locked block, because cleanadapter locks mutex_ itself. No rescan
    // is requested, since this is one.
    if (closed) cleanadapter(false);
    for (const AdapterInfo& info : fresh) {
        const bool listed = std::any_of(adapters_.begin(), adapters_.end(), [&info](const auto& a) {
            return SameAdapterLoose(a->Info(), info);
        });
        if (listed) continue;
        auto adapter = std::make_shared<GAdapter>(info);
        if (!sockpair(*adapter)) continue;
        VLOG_DEBUG("%s: add, %s, mtu = %d, ifindex = %d", "notifyproc",
                   DottedAddress(adapter->address).c_str(), adapter->mtu, adapter->ifindex);
        std::lock_guard<std::mutex> lock(mutex_);
        adapters_.push_back(std::move(adapter));
    }
    // Counted once the scan is done, so a watcher sees its outcome.
    counters_.rescans.fetch_add(1, std::memory_order_release);
}

void GNet::notifyloop() {
    // Done before the watch is opened, so that Start does not hang if opening it fails.
    threadsRunning_.set_value();
    VLOG_DEBUG("%s: <--", "notifyloop");
    UdpSocket watch = OpenRouteWatch();
    // Without a watch this thread simply ends. The engine goes on and still rescans after it has
    // removed a silent camera.
    if (!watch.valid()) {
        VLOG_DEBUG("%s: -->", "notifyloop");
        return;
    }
    counters_.watching.store(true);
    while (running_.load(std::memory_order_acquire)) {
        const int fds[2] = {watch.fd(), watcherWake_.fd()};
        uint8_t readable[2] = {};
        if (socket_calls::WaitReadable(fds, readable, 2, kWatcherWaitMs) <= 0) continue;
        if (readable[1]) break;
        if (!readable[0]) continue;
        // Nothing of interest was read from the watch, so no rescan is needed.
        if (DrainRouteWatch(watch.fd()) == 0) continue;
        // Counted before the engine is woken, so that its next look at changes_ finds the change.
        const uint32_t counter = changes_.fetch_add(1) + 1;
        VLOG_DEBUG("%s: %u", "notifyloop", counter);
        Wake();
    }
    VLOG_DEBUG("%s: -->", "notifyloop");
}

}  // namespace vandrel
