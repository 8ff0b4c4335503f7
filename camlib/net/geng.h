#pragma once
// The stream engine of a streaming camera: its two stream sockets, the
// packet slots and frame baskets, and the receive thread that reads every
// datagram and hands each complete frame to the camera side; or, when a
// stream driver takes the stream, its data socket and the driver's loop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "net/description.h"
#include "net/ip_datagram.h"
#include "net/packet_pool.h"
#include "net/packet_ring.h"
#include "net/stream_driver.h"
#include "net/stream_reassembly.h"
#include "net/stream_stats.h"
#include "net/udp_socket.h"

namespace vandrel {

class GCam;

// The packets of one complete frame in packet order, valid during the call;
// runs on the receive thread.
using FrameCallback = std::function<void(const PacketSlot* const* slots, uint32_t count)>;

// Where the receive thread reads the stream: from a packet ring when the
// process may open one (else, and after a fragmented datagram, from the UDP
// socket), or from the UDP socket only.
enum class ReceivePath : uint8_t { kRingWhenAllowed, kSocket };

// Slots per basket for a frame of `frameBytes` (pixels and trailer): its
// packets plus room to spare, a multiple of 32.
uint32_t BasketSlots(uint64_t frameBytes, uint32_t payloadSize);

// The payload code of the start packet: 1 below 4000 bytes, 2 below 8000,
// else 0.
uint8_t PayloadCode(uint32_t payloadSize);

class GEng final : public StreamSink, private StreamDriverHost {
  public:
    // Frame-independent parts come from the camera; the frame size from its
    // resolution entry `resolution` in pixel format `format` (at least two
    // bytes a pixel when it is not 0) and the region (all 0: the whole frame).
    GEng(GCam& camera, uint8_t resolution, uint8_t format, const RoiRect& roi,
         FrameCallback onFrame);
    ~GEng() override;
    GEng(const GEng&) = delete;
    GEng& operator=(const GEng&) = delete;

    // Starts the receive thread; Stop clears running and joins it.
    void Start();
    void Stop();

    // Stream controls of the host's threads, seen by the receive thread on
    // its next pass.
    // Through a driver, wait percent and pause go on to it at once, and the
    // flush on the driver loop's next round.
    void SetWaitPercent(uint32_t percent);
    void RequestFlush();
    void SetPause(bool pause);

    // The driver's counters while it carries the stream, else the socket
    // path's.
    StatsRecord Statistics() const;
    // The camera's answers counted so far: the stream supervision's progress.
    uint32_t ack() const;
    // The stream runs through a stream driver (else through the sockets).
    bool throughDriver() const { return driver_ != nullptr; }
    uint32_t maxnum() const { return maxnum_; }
    uint32_t slotBytes() const { return slotBytes_; }
    uint32_t waitPercent() const { return reassembler_.waitPercent.load(); }
    bool failed() const { return failed_.load(); }
    bool receiving() const { return running_.load() != 0; }
    uint64_t oversize() const { return oversize_.Get(); }
    // The stream comes through a packet ring (else through the UDP socket).
    bool readsRing() const { return readsRing_.load(std::memory_order_acquire); }
    // Processor time the receive thread used so far (0 when it is not running).
    double receiveCpuSeconds() const;
    // The data socket's local address (port 0 when it has none).
    const sockaddr_in& localAddress() const { return local_; }

    // Ends the stream with a fatal error: running cleared, the camera side
    // told (code | 0x80000000).
    void fatal(uint32_t code);

  private:
    // The data socket, bound to the adapter and connected to the camera's
    // stream port; false (logged) when it cannot be made.
    bool OpenDataSocket(const GCam& camera);
    // A driver that takes the stream on the data socket; none when the
    // platform has none or it refuses.
    void OpenDriver(const GCam& camera, uint8_t format, uint64_t frameBytes);
    // The socket path's second socket and its packet ring.
    void OpenSockets(const GCam& camera);
    void OpenRing(const GCam& camera);
    void loopsock();
    void loopdrv();
    // The socket's result: the bytes sent, or -1.
    long SendStartPacket(uint8_t type);
    void OnOversize();
    // One pass of each way of reading; false when the thread is to end.
    bool ReadSocket();
    bool ReadRing();
    void OnRingPacket(const RingPacket& packet);
    void LeaveRing();
    // The socket ran dry: waits for it, and repeats the start packet while
    // nothing ever came.
    void WaitForData();
    // Tops the batch up with free slots; how many it holds.
    unsigned FillBatch();
    void GatherBurst();

    // StreamSink, on the receive thread.
    void SendAck(uint32_t frame) override;
    void SendLost(uint32_t frame, uint32_t first, uint32_t last) override;
    void Deliver(const PacketSlot* const* slots, uint32_t count) override;

    // StreamDriverHost, on the receive thread.
    void DriverFrame(const PacketSlot* const* slots, uint32_t count) override;
    int ResendStart() override;
    void DriverFatal() override;

    GCam& camera_;
    const std::string ip_;
    const uint8_t sid_;
    const uint8_t resolution_;
    const bool wide_;
    const RoiRect roi_;
    const uint32_t payloadSize_;
    const uint32_t packetSize_;
    const uint32_t slotBytes_;
    uint32_t maxnum_ = 0;
    FrameCallback onFrame_;

    std::atomic<uint32_t> running_{3};
    std::atomic<bool> flush_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> failed_{false};
    StreamStats stats_;
    SingleWriterCounter<uint64_t> oversize_;
    std::atomic<bool> readsRing_{false};

    UdpSocket data_;
    UdpSocket broadcast_;
    sockaddr_in local_{};
    PacketPool pool_;
    Reassembler reassembler_;
    uint8_t ackPacket_[kMinDatagram] = {};
    // The receive thread's own.
    bool paused_ = false;
    std::unique_ptr<PacketRing> ring_;
    UdpFlow flow_;
    bool leaveRing_ = false;
    // One receive call takes the datagrams waiting, up to this many, each
    // into a slot of its own; the slots not filled stay for the next call.
    static constexpr unsigned kReceiveBatch = socket_calls::kMaxBatch;
    unsigned batched_ = 0;
    PacketSlot* batch_[kReceiveBatch] = {};
    socket_calls::DatagramRoom rooms_[kReceiveBatch] = {};
    std::unique_ptr<StreamDriver> driver_;
    std::thread thread_;
};

}  // namespace vandrel
