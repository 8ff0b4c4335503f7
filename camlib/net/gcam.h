#pragma once
// One discovered network camera: its description, the adapter it was found
// on, its two command sockets, its request queue and value cache, and, while
// it streams, its stream engine. Shared by the engine's camera map and by
// every camera object that opened it.
//
// Host threads call the request operations; they only queue and wait. The
// engine thread (the EngineSide operations) does all sending and receiving.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/device_record.h"
#include "net/adapter.h"
#include "net/description.h"
#include "net/geng.h"
#include "net/request.h"
#include "net/stream_stats.h"
#include "net/udp_socket.h"
#include "vandrelcam.h"

namespace vandrel {

class EngineLink;

// The camera side's event function: (code, value).
using EventCallback = std::function<void(uint32_t code, uint32_t value)>;

// Bytes of the address record of the identity reads.
constexpr uint32_t kAddressRecordBytes = 49;

class GCam {
  public:
    GCam(std::shared_ptr<GAdapter> adapter, uint32_t hsize, uint32_t payloadSize, GDesc desc,
         std::shared_ptr<EngineLink> engine = nullptr);
    ~GCam();
    GCam(const GCam&) = delete;
    GCam& operator=(const GCam&) = delete;

    const GDesc& desc() const { return desc_; }
    const std::shared_ptr<GAdapter>& adapter() const { return adapter_; }
    uint32_t hsize() const { return hsize_; }
    uint32_t payloadSize() const { return payloadSize_; }
    uint32_t packetSize() const { return hsize_ + payloadSize_; }
    const OrvixcamModelInfo* model() const { return model_; }

    // Socket connected to the camera's ip:port, and the one connected to
    // 255.255.255.255:port; invalid when the ip is not an address.
    int commandSocket() const { return command_.fd(); }
    int broadcastCommandSocket() const { return broadcastCommand_.fd(); }

    // Session id while this process has the camera open (1 to 255), else 0.
    uint8_t sid() const { return sid_.load(std::memory_order_acquire); }
    void SetSid(uint8_t sid) { sid_.store(sid, std::memory_order_release); }
    // Under the camera's mutex: takes `sid` when no session holds the
    // camera; false (busy) when one does.
    bool ClaimSession(uint8_t sid);
    // The next session id of the engine that found the camera: never 0, 255
    // is followed by 1; 0 once that engine is gone.
    uint8_t NextSessionId() const;
    // After a good open: heartbeats carry the sid, from now on every 500 ms.
    void StartHeartbeat();
    // Close: no heartbeat, sid 0.
    void EndSession();

    uint32_t lastHeard() const { return lastHeard_.load(std::memory_order_relaxed); }
    void Heard(uint32_t now) { lastHeard_.store(now, std::memory_order_relaxed); }

    // The user-assigned name and the device record follow the engine's
    // mutex: the engine thread changes them under it, readers copy under it.
    const DeviceRecord& deviceRecord() const { return record_; }
    const std::string& name() const { return desc_.name; }
    void Rename(const std::string& name);
    // The user-assigned name, read under the engine's mutex (any thread).
    std::string StoredName() const;

    // The camera's pending data blob (its defect area as last read), kept
    // across the opens of the camera; empty when there is none.
    void SetPendingData(const uint8_t* data, size_t length);
    std::vector<uint8_t> PendingData() const;

    // Guards the camera's own queue, value cache and stream engine reference.
    std::mutex& mutex() { return mutex_; }

    // ---- requests (host threads) ----

    // Para above 0x3FFFFFFF: a stream control, applied at once, 0. Otherwise
    // a "P" request with the value.
    HRESULT put(uint32_t para, uint32_t value, uint32_t timeoutMs, bool wait);
    HRESULT PutValue(uint32_t para, uint32_t value, bool wait) {
        return put(para, value, kDefaultTimeoutMs, wait);
    }
    HRESULT PutRecord(uint32_t para, const ValueWords& value, bool wait);
    // The data as payload (length -1: the text's length), waited.
    HRESULT PutBlock(uint32_t para, uint32_t value, const void* data, int32_t length,
                     uint32_t timeoutMs = kDefaultTimeoutMs);
    // Queues a put (merging older unwaited puts of an idempotent id); waits
    // when asked: 0, the camera's refusal, or 0x8001011F.
    HRESULT PutEnqueue(const std::shared_ptr<GCmd>& request, bool wait);
    // A "G" request with the argument, waited; the result decoded by para.
    HRESULT Transact(uint32_t para, const ValueWords& argument, std::vector<uint8_t>& result,
                     uint32_t timeoutMs);
    HRESULT GetValue(uint32_t para, uint32_t argument, uint32_t& out, uint32_t timeoutMs);
    // A cached id's reported value without a request, else GetValue.
    HRESULT GetCached(uint32_t para, uint32_t& out);
    // Result length on success; at most `length` bytes copied.
    HRESULT GetBlock(uint32_t para, uint32_t argument, void* buffer, uint32_t length,
                     uint32_t timeoutMs);
    // Kind 0: the MAC (6); kind 1: the address record (49); others asked of
    // the camera. The byte count.
    HRESULT ReadGigeId(int32_t kind, void* buffer, uint32_t length, uint32_t timeoutMs);
    // Kinds 0 and 1: identity writes broadcast through the engine's own
    // channel; others one put, or chunks of 1024 from 1025 bytes on.
    HRESULT WriteGigeId(int32_t kind, const void* data, int32_t length, bool wait,
                        uint32_t timeoutMs);
    // "S" payload size, "T" statistics record, "H" the adapter's address.
    HRESULT QueryLocal(char letter, void* buffer, uint32_t length) const;

    // ---- stream engine ----

    // Creates and starts the stream engine: 0, 1 when one exists.
    HRESULT neweng(uint8_t resolution, uint8_t format, const RoiRect& roi);
    // Stops, joins and drops the engine: 0, 1 when there was none.
    HRESULT deleng();
    HRESULT stop();
    std::shared_ptr<GEng> engine() const;
    // Where the next stream engine reads the stream.
    void SetReceivePath(ReceivePath path) { receivePath_.store(path); }
    ReceivePath receivePath() const { return receivePath_.load(); }
    // The stream start: supervision counts from now, nothing reported yet.
    void StartStreamSupervision();

    // ---- callbacks of the camera side ----

    // Set before the stream starts and cleared after it stopped.
    void SetFrameCallback(FrameCallback callback);
    void SetEventCallback(EventCallback callback);
    // Calls the event function while the camera is open; the use count is
    // raised around the call.
    void PostEvent(uint32_t code, uint32_t value);
    std::atomic<int32_t>& callbackUseCount() { return callbackUse_; }

    // ---- the engine thread ----

    // Heartbeat and dispatch of the next request.
    void triggerreq(uint32_t now);
    // One datagram read from the command socket.
    void onread(const uint8_t* datagram, size_t length, uint32_t now);
    // On a pass with nothing to read: superseded requests, retries and give-ups.
    void CheckTimeouts(uint32_t now);
    // Stream supervision: true when the stream was reported dead now.
    bool SuperviseStream(uint32_t now);
    // Silent long enough to leave the map (never while open or streaming).
    bool Vanished(uint32_t now) const;

    static constexpr uint32_t kDefaultTimeoutMs = 90;
    static constexpr uint32_t kHeartbeatMs = 500;
    static constexpr uint32_t kStreamSilenceMs = 1500;
    static constexpr uint32_t kSilentCameraMs = 3000;
    static constexpr uint32_t kChunkBytes = 1024;

  private:
    void FillDeviceRecord();
    void Wake() const;
    void SendRequest(uint32_t now);
    void CompleteRequest(const uint8_t* reply, size_t length, uint32_t now);
    void CompleteLocally(const uint8_t* answer, size_t length, uint32_t now);
    void Acknowledge(const uint8_t* datagram, size_t length);
    void StoreReported(uint32_t para, uint32_t value);
    void ApplyStreamControl(uint32_t para, uint32_t value);
    HRESULT WriteChunks(int32_t kind, const uint8_t* data, uint32_t length);
    void AddressRecord(uint8_t record[kAddressRecordBytes]) const;

    std::shared_ptr<GAdapter> adapter_;
    uint32_t hsize_;
    uint32_t payloadSize_;
    GDesc desc_;
    const OrvixcamModelInfo* model_;
    DeviceRecord record_{};
    UdpSocket command_;
    UdpSocket broadcastCommand_;
    std::shared_ptr<EngineLink> engineLink_;

    mutable std::mutex mutex_;
    RequestChannel channel_;
    std::map<uint32_t, uint32_t> cache_;
    std::shared_ptr<GEng> engine_;
    StatsRecord savedStats_;
    std::vector<uint8_t> pendingData_;
    std::vector<uint8_t> packet_;  // the engine thread's send buffer

    std::atomic<uint32_t> lastHeard_{0};
    std::atomic<uint8_t> sid_{0};
    std::atomic<uint8_t> heartbeatSid_{0};
    std::atomic<uint32_t> heartbeatTick_{0};
    std::atomic<uint32_t> lastAck_{0};
    std::atomic<uint32_t> streamCheckTick_{0};
    std::atomic<bool> dead_{false};
    std::atomic<ReceivePath> receivePath_{ReceivePath::kRingWhenAllowed};

    std::mutex callbackMutex_;
    FrameCallback onFrame_;
    std::shared_ptr<const EventCallback> onEvent_;
    std::atomic<int32_t> callbackUse_{0};
};

}  // namespace vandrel
