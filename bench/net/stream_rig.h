#pragma once
// What the stream benchmarks share: frame shapes, a camera's stream socket
// that sends frames as fast as it can or paced, the raw-recv baseline (the
// engine's socket set-up, nothing done with the data), a camera object made
// by hand for the engine, and processor-time and drop counters.
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/gcam.h"
#include "net/stream_stats.h"
#include "net/udp_socket.h"

namespace vandrel::bench {

struct StreamShape {
    const char* name;
    uint32_t width, height;
    bool wide;
    uint32_t payload;
    uint32_t FrameBytes() const { return width * height * (wide ? 2 : 1); }
    uint32_t Packets() const { return (FrameBytes() + payload - 1) / payload; }
    uint32_t PacketBytes() const { return 16 + payload; }
};

// 1473 packets of 1408 bytes, and 519 of 8000.
constexpr StreamShape kRaw8{"1920x1080 RAW8", 1920, 1080, false, 1408};
constexpr StreamShape kRaw16{"1920x1080 RAW16", 1920, 1080, true, 8000};

constexpr const char* kCameraIp = "127.0.0.2";
constexpr uint16_t kStreamPort = 42001;

// A camera's stream socket at 127.0.0.2. Several may share the port.
class FrameSender {
  public:
    explicit FrameSender(const StreamShape& shape, uint16_t port = kStreamPort);
    ~FrameSender();
    bool ok() const { return socket_.valid(); }
    const StreamShape& shape() const { return shape_; }
    // Waits for a receiver's start packet "S" and sends to where it came from.
    bool AwaitStart(int timeoutMs);
    void SetTarget(const sockaddr_in& target) { target_ = target; }
    const sockaddr_in& target() const { return target_; }
    // Frames first, first + step, ...; 0 bits per second: as fast as it can.
    void Start(uint32_t firstFrame, uint32_t step, uint64_t bitsPerSecond);
    void Stop();
    // On the caller's thread, as fast as it can: frames first to first +
    // count - 1. The packets sent.
    uint64_t SendFrames(uint32_t first, uint32_t count);
    // SendFrames hands the kernel each packet as a datagram of its own, as a
    // camera does, instead of runs of packets to cut: a packet ring on
    // loopback sees a run uncut, as one packet.
    void SendPacketByPacket() { packetByPacket_ = true; }
    uint64_t packets() const { return packets_.Get(); }
    uint32_t frames() const { return frames_.Get(); }
    // Processor time of its thread so far (while it runs).
    double cpuSeconds() const;

  private:
    void Run(uint32_t frame, uint32_t step, uint64_t bitsPerSecond);
    void Number(uint32_t frame);
    size_t BytesOf(uint32_t packet) const;
    void SendPaced(uint32_t frame, double secondsPerPacket, double& due);
    unsigned SendSegmented(uint32_t at, unsigned n);
    unsigned SendEach(uint32_t at, unsigned n);

    StreamShape shape_;
    UdpSocket socket_;
    sockaddr_in target_{};
    std::vector<uint8_t> frame_;  // every packet of one frame, back to back
    bool packetByPacket_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
    SingleWriterCounter<uint64_t> packets_;
    SingleWriterCounter<uint32_t> frames_;
};

// A door a thread may be held at: closed, a thread that comes to it waits
// there until it opens.
class Gate {
  public:
    void Close();
    void Open();
    // Waits while closed.
    void Pass();
    bool someoneWaits() const { return waiting_.load(); }

  private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool open_ = true;
    std::atomic<bool> waiting_{false};
};

// The baseline: the engine's data socket set-up (bound to 127.0.0.1, a
// 16 MiB receive buffer, connected to the camera) and nothing done with the
// data: one receive call per datagram into one buffer; or, with
// `ringSlots`, the engine's own way of reading (one call for up to 64
// waiting datagrams) into that many slot-sized buffers in turn, the memory a
// frame's packets take, without reassembly.
class RawReceiver {
  public:
    explicit RawReceiver(uint32_t packetBytes, uint16_t cameraPort = kStreamPort,
                         uint32_t ringSlots = 1);
    ~RawReceiver();
    const sockaddr_in& address() const { return local_; }
    void Start();
    void Stop();
    uint64_t packets() const { return packets_.Get(); }
    double cpuSeconds() const;
    // The receive loop stops at this gate before each read.
    Gate& gate() { return gate_; }

  private:
    void Run();
    Gate gate_;
    uint32_t packetBytes_;
    uint32_t ringSlots_;
    UdpSocket socket_;
    sockaddr_in local_{};
    std::atomic<bool> running_{false};
    std::thread thread_;
    SingleWriterCounter<uint64_t> packets_;
};

// A camera object for the engine, of that shape, at 127.0.0.2, session 1.
std::shared_ptr<GCam> HandCamera(const StreamShape& shape);

double ProcessCpuSeconds();
// Processor time of a running thread; 0 when it is not running.
double CpuSecondsOf(const std::thread& thread);
double ThreadCpuSeconds();
// A UDP counter of the namespace ("InErrors", "RcvbufErrors", ...).
uint64_t UdpCounter(const char* name);
// The namespace's count of datagrams dropped for a full receive buffer.
uint64_t UdpReceiveBufferErrors();
double Now();  // monotonic seconds

}  // namespace vandrel::bench
