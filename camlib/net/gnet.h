#pragma once
// The library-wide network engine: the usable adapters, the map of
// discovered cameras, the engine thread that does all discovery traffic and
// the watcher thread that notices adapters coming and going.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/signalled_thread.h"
#include "net/adapter.h"
#include "net/gcam.h"
#include "net/request.h"
#include "net/udp_socket.h"
#include "vandrelcam.h"

namespace vandrel {

// What the engine has done, for supervision and tests.
struct GNetCounters {
    std::atomic<uint32_t> discoveryBroadcasts{0};  // requests sent, all adapters
    std::atomic<uint32_t> passes{0};               // engine thread passes
    std::atomic<uint32_t> rescans{0};              // adapter re-scans run
    std::atomic<bool> watching{false};             // the watcher hears routing changes
};

class GNet;

// What a camera asks of the engine that found it: the wake-up of the engine
// thread and the identity writes of the engine's own channel. Cameras may
// outlive their engine; the engine detaches when it goes.
class EngineLink {
  public:
    explicit EngineLink(GNet& engine) : engine_(&engine) {}
    void Wake() const;
    // The engine's next session id; 0 once it is gone.
    uint8_t NextSessionId() const;
    // The camera's user-assigned name under the engine's mutex (the
    // description's once the engine is gone).
    std::string NameOf(const GCam& camera) const;
    // 0x8000FFFF once the engine is gone.
    HRESULT WriteIdentity(const GCam& camera, uint32_t kind, std::vector<uint8_t> payload,
                          bool wait, uint32_t timeoutMs);
    void Detach();

  private:
    mutable std::mutex mutex_;
    GNet* engine_;
};

// One listed adapter as a host thread may see it.
struct ListedAdapter {
    AdapterInfo info;
    bool open = false;  // its discovery sockets exist
};

class GNet {
  public:
    using Callback = PVANDRELCAM_HOTPLUG_CALLBACK;

    GNet(std::unique_ptr<AdapterSource> source, Callback callback, void* context);
    ~GNet();
    GNet(const GNet&) = delete;
    GNet& operator=(const GNet&) = delete;

    // Starts the engine thread (which starts the watcher); once. False when
    // the engine cannot run: its wake-up socket or its thread could not be made.
    bool Start();
    // Clears running, wakes and joins both threads. Nothing when never started.
    void Stop();
    // As Stop, but no thread is joined: each is woken and waited for, at most
    // `waitMs`, through the exit signal it sets as its last act, then let go
    // (the Windows unload). True when both ended.
    bool StopWithin(uint32_t waitMs);
    bool running() const { return running_.load(std::memory_order_acquire); }

    // "~key": that camera; "#a.b.c.d": the last camera in key order with that
    // address; anything else or no match: empty.
    std::shared_ptr<GCam> FindCamera(const char* id) const;
    // The device record of every camera in key order.
    void AppendGigeCameras(DeviceList& list) const;
    // The camera's user-assigned name, read under the engine's mutex.
    std::string NameOf(const GCam& camera) const;

    // Queues an identity write (para 0 the MAC, 1 the address record) for
    // broadcast through the camera's adapter; null and 0x80070057 when the
    // camera's adapter is no longer listed.
    std::shared_ptr<GCmd> QueueIdentityWrite(const GCam& camera, uint32_t kind,
                                             std::vector<uint8_t> payload, bool wait,
                                             uint32_t timeoutMs, HRESULT& hr);

    // Next session id: never 0, 255 is followed by 1.
    uint8_t NextSessionId();
    // One byte "t" to the engine thread's wake socket.
    void Wake() const;

    size_t CameraCount() const;
    std::vector<ListedAdapter> Adapters() const;
    const GNetCounters& counters() const { return counters_; }

    // Ms a camera nobody opened may stay silent before it leaves the map.
    static constexpr uint32_t kSilentCameraMs = GCam::kSilentCameraMs;
    static constexpr uint32_t kDiscoveryIntervalMs = 1000;
    static constexpr uint32_t kPassWaitMs = 10;

  private:
    void loop();
    void notifyloop();
    void notifyproc();
    void cleanadapter(bool rescan);
    void ListAdapters();
    void BroadcastDiscovery();
    void ReadReplySocket(const std::shared_ptr<GAdapter>& adapter);
    void ReadCommandSocket(GCam& camera, uint32_t now);
    void Dispatch(uint32_t now);
    void SuperviseCameras(uint32_t now);
    // The engine's own channel: identity writes broadcast through an adapter.
    void DispatchIdentity(uint32_t now);
    void SendIdentity(uint32_t now);
    void CheckIdentityTimeout(uint32_t now);
    void OnIdentityResult(const uint8_t* datagram, size_t length, uint32_t now);
    void discovery(const uint8_t* body, size_t length, const std::shared_ptr<GAdapter>& adapter,
                   const sockaddr_in& sender);
    bool RemoveSilentCameras(uint32_t now);
    bool Referenced(const GAdapter& adapter) const;
    void Notify() const;

    std::unique_ptr<AdapterSource> source_;
    Callback callback_;
    void* context_;
    std::atomic<bool> running_{false};
    bool started_ = false;
    mutable std::mutex mutex_;  // the camera map and the adapter list
    UdpSocket wake_;
    UdpSocket watcherWake_;
    std::vector<std::shared_ptr<GAdapter>> adapters_;
    std::map<std::string, std::shared_ptr<GCam>> cameras_;
    SignalledThread engineThread_;
    SignalledThread watcherThread_;  // started by the engine thread
    // Set once the watcher runs, and so both threads: Start returns only then,
    // so that a stop right after it (a library unloaded under the Windows
    // loader lock, where a new thread cannot begin) finds them running.
    std::promise<void> threadsRunning_;
    std::atomic<uint32_t> changes_{0};
    std::atomic<uint8_t> sessionIds_{0};
    RequestChannel identity_;  // its queue under mutex_
    std::shared_ptr<EngineLink> link_;
    uint32_t lastDiscovery_ = 0;
    GNetCounters counters_;
};

}  // namespace vandrel
