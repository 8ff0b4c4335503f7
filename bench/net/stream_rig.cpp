/*
 * Sends synthetic camera frames over loopback UDP and receives them without using the data, giving
 * the stream benchmarks a load and a baseline. FrameSender builds the packets of one frame once;
 * for each frame it rewrites the frame number and sends them, from its own thread after Start or
 * on the caller's in SendFrames. The target has to be set first, by AwaitStart or SetTarget.
 * RawReceiver reads on a thread of its own and passes its Gate before each read. Stop clears the
 * flag each loop tests and joins the thread.
 */
#include "bench/net/stream_rig.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "net/net_protocol.h"
#include "sim/net/description_codec.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/segmented_send.h"

namespace vandrel::bench {
namespace {

namespace np = netproto;

constexpr unsigned kBatch = 64;
constexpr int kReceiveBuffer = 0x1000000;

double Clock(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The time is in seconds on the Now() clock. A sleep may wake late, so it ends about 50 µs early
// and the rest is spun: with 1 ms left it sleeps 950 µs, with 80 µs left it spins at once.
void WaitUntilNs(double at) {
    for (;;) {
        const double left = at - Now();
        if (left <= 0) return;
        if (left > 100e-6) {
            timespec ts{0, static_cast<long>((left - 50e-6) * 1e9)};
            nanosleep(&ts, nullptr);
        }
    }
}

}  // namespace

double Now() {
    return Clock(CLOCK_MONOTONIC);
}
double ProcessCpuSeconds() {
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}
double ThreadCpuSeconds() {
    return Clock(CLOCK_THREAD_CPUTIME_ID);
}

double CpuSecondsOf(const std::thread& thread) {
    clockid_t clock;
    // A joined or never started thread has no handle to ask, so joinable is tested first.
    if (!thread.joinable() ||
        pthread_getcpuclockid(const_cast<std::thread&>(thread).native_handle(), &clock) != 0)
        return 0;
    return Clock(clock);
}

uint64_t UdpCounter(const char* wanted) {
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    // Lines come in pairs, names then values, so both are read together and their words walked in
    // step. A name not found gives 0, just like a counter at zero.
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Udp:", 0) != 0) continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number)
            if (name == wanted) return std::stoull(number);
    }
    return 0;
}

uint64_t UdpReceiveBufferErrors() {
    return UdpCounter("RcvbufErrors");
}

FrameSender::FrameSender(const StreamShape& shape, uint16_t port) : shape_(shape) {
    socket_ = NewUdpSocket(false);
    // Has to precede bind, or a second sender on the same port would be refused.
    socksetopt(socket_.fd(), vandrel::SocketOption::kReuseAddress, 1);
    socksetopt(socket_.fd(), vandrel::SocketOption::kSendBuffer, kReceiveBuffer);
    const sockaddr_in self = MakeSockAddr(kCameraIp, port);
    if (::bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0)
        socket_.Close();
    const uint32_t count = shape.Packets();
    // Every slot is full size, even the last; BytesOf shortens the final packet on sending. The
    // header holds the frame number at byte 4 (see Number), the packet index at 8 and the count at
    // 12.
    frame_.assign(size_t{count} * shape.PacketBytes(), 0);
    for (uint32_t p = 0; p < count; ++p) {
        uint8_t* packet = &frame_[size_t{p} * shape.PacketBytes()];
        packet[0] = 'X';
        packet[1] = 'W';
        np::PutU32(packet + 8, p);
        np::PutU32(packet + 12, count);
        for (uint32_t i = 0; i < shape.payload; ++i) packet[16 + i] = static_cast<uint8_t>(i + p);
    }
}

FrameSender::~FrameSender() {
    Stop();
}

bool FrameSender::AwaitStart(int timeoutMs) {
    const double deadline = Now() + timeoutMs / 1000.0;
    // Polling in 20 ms slices lets the deadline be checked on a silent socket. Datagrams that are
    // not a start packet are dropped and the wait goes on.
    while (Now() < deadline) {
        pollfd p{socket_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 20) != 1) continue;
        uint8_t bytes[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const long n = ::recvfrom(socket_.fd(), bytes, sizeof bytes, 0,
                                  reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 4 && bytes[3] == np::kStart) {
            target_ = from;
            return true;
        }
    }
    return false;
}

// The flag is set before the thread exists, or Run could find it false and end at once. Call Stop
// before a second Start: assigning to a joinable std::thread terminates the program.
void FrameSender::Start(uint32_t firstFrame, uint32_t step, uint64_t bitsPerSecond) {
    running_ = true;
    thread_ = std::thread([=] { Run(firstFrame, step, bitsPerSecond); });
}

void FrameSender::Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void FrameSender::Run(uint32_t frame, uint32_t step, uint64_t bitsPerSecond) {
    const double secondsPerPacket = bitsPerSecond ? shape_.PacketBytes() * 8.0 / bitsPerSecond : 0;
    // The schedule carries over from frame to frame, so small delays are made up rather than added
    // together. At 1 Gbit/s a 1424-byte packet moves it on by 11.392 µs.
    double due = Now();
    while (running_.load(std::memory_order_relaxed)) {
        if (bitsPerSecond) {
            SendPaced(frame, secondsPerPacket, due);
        } else {
            SendFrames(frame, 1);
        }
        frame += step;
        const double now = Now();
        if (bitsPerSecond && due < now - 0.01) due = now;  // no catching up after a stall
    }
}

// Changes the shared frame_ in place, so SendFrames must not be called while the thread from Start
// is running.
void FrameSender::Number(uint32_t frame) {
    for (uint32_t p = 0; p < shape_.Packets(); ++p)
        np::PutU32(&frame_[size_t{p} * shape_.PacketBytes() + 4], frame);
}

// For kRaw8, 2,073,600 frame bytes make 1472 packets of 1424 bytes and a last one of 1024 + 16 =
// 1040.
size_t FrameSender::BytesOf(uint32_t packet) const {
    const uint32_t count = shape_.Packets();
    return packet + 1 < count ? shape_.PacketBytes()
                              : shape_.FrameBytes() - size_t{count - 1} * shape_.payload + 16;
}

void FrameSender::SendPaced(uint32_t frame, double secondsPerPacket, double& due) {
    Number(frame);
    for (uint32_t p = 0; p < shape_.Packets() && running_.load(std::memory_order_relaxed); ++p) {
        due += secondsPerPacket;
        WaitUntilNs(due);
        if (::sendto(socket_.fd(), &frame_[size_t{p} * shape_.PacketBytes()], BytesOf(p), 0,
                     reinterpret_cast<const sockaddr*>(&target_), sizeof target_) > 0)
            packets_.Add(1);
    }
    frames_.Add(1);
}

// The 65000 keeps a run within one UDP datagram: 45 packets of 1424 bytes (64,080) or 8 of 8016
// (64,128). The kBatch limit also protects the fixed arrays in SendEach.
uint64_t FrameSender::SendFrames(uint32_t first, uint32_t count) {
    // One send hands the kernel a run of whole packets to cut (UDP
    // segmentation), so one sender outruns one receiver.
    const unsigned perCall =
        std::max<unsigned>(1, std::min<unsigned>(kBatch, 65000 / shape_.PacketBytes()));
    uint64_t sent = 0;
    for (uint32_t f = 0; f < count; ++f) {
        Number(first + f);
        for (uint32_t at = 0; at < shape_.Packets();) {
            const unsigned n = std::min<unsigned>(perCall, shape_.Packets() - at);
            const unsigned done = packetByPacket_ ? SendEach(at, n) : SendSegmented(at, n);
            sent += done;
            at += done ? done : 1;  // a refused datagram is lost, as on a wire
        }
        frames_.Add(1);
    }
    packets_.Add(sent);
    return sent;
}

// The kernel cuts at packetBytes, so only the last packet of a run may be short. That holds
// because a run ends at the latest with the frame's last packet. The result is n or 0, nothing
// between.
unsigned FrameSender::SendSegmented(uint32_t at, unsigned n) {
    const size_t packetBytes = shape_.PacketBytes();
    const size_t bytes = (n - 1) * packetBytes + BytesOf(at + n - 1);
    return nettest::SendSegmented(socket_.fd(), target_, &frame_[size_t{at} * packetBytes], bytes,
                                  static_cast<uint16_t>(packetBytes))
               ? n
               : 0;
}

unsigned FrameSender::SendEach(uint32_t at, unsigned n) {
    mmsghdr messages[kBatch] = {};
    iovec pieces[kBatch];
    for (unsigned i = 0; i < n; ++i) {
        pieces[i] = {&frame_[size_t{at + i} * shape_.PacketBytes()], BytesOf(at + i)};
        messages[i].msg_hdr.msg_name = &target_;
        messages[i].msg_hdr.msg_namelen = sizeof target_;
        messages[i].msg_hdr.msg_iov = &pieces[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent = ::sendmmsg(socket_.fd(), messages, n, 0);
    return sent > 0 ? static_cast<unsigned>(sent) : 0;
}

double FrameSender::cpuSeconds() const {
    return CpuSecondsOf(thread_);
}

void Gate::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

// Changing the flag under the mutex keeps a thread in Pass from missing it between its test and
// its wait.
void Gate::Open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }
    cond_.notify_all();
}

void Gate::Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (open_) return;
    // After Close, someoneWaits() turning true tells the caller that the thread is parked here and
    // not reading.
    waiting_ = true;
    cond_.wait(lock, [this] { return open_; });
    waiting_ = false;
}

RawReceiver::RawReceiver(uint32_t packetBytes, uint16_t cameraPort, uint32_t ringSlots)
    : packetBytes_(packetBytes), ringSlots_(ringSlots ? ringSlots : 1) {
    socket_ = socknew(MakeSockAddr("127.0.0.1", 0), false);
    socklen_t length = sizeof local_;
    ::getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&local_), &length);
    // The first call is capped by the system limit. The forced one may exceed it but needs
    // privilege; if refused, the capped size stays.
    socksetopt(socket_.fd(), vandrel::SocketOption::kReceiveBuffer, kReceiveBuffer);
    (void)::setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer,
                       sizeof kReceiveBuffer);
    sockconn(socket_.fd(), MakeSockAddr(kCameraIp, cameraPort));
}

RawReceiver::~RawReceiver() {
    Stop();
}

void RawReceiver::Start() {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void RawReceiver::Stop() {
    running_ = false;
    // Without this, a receiver held at a closed gate would never wake and join would hang. The
    // gate stays open afterwards.
    gate_.Open();
    if (thread_.joinable()) thread_.join();
}

void RawReceiver::Run() {
    const size_t stride = packetBytes_ + 64;
    std::vector<uint8_t> buffer(stride * ringSlots_);
    constexpr unsigned kBatch = 64;
    mmsghdr messages[kBatch] = {};
    iovec pieces[kBatch];
    uint32_t slot = 0;
    while (running_.load(std::memory_order_relaxed)) {
        gate_.Pass();
        long n;
        if (ringSlots_ == 1) {
            n = ::recv(socket_.fd(), buffer.data(), packetBytes_, MSG_DONTWAIT | MSG_TRUNC);
            if (n > 0) n = 1;
        } else {
            // More pieces than slots would put two datagrams of one call in the same buffer. With
            // 519 slots and slot at 500, the pieces take 500 to 518, then 0 to 44; 30 datagrams
            // received move slot to 11.
            const unsigned batch = std::min<unsigned>(kBatch, ringSlots_);
            for (unsigned i = 0; i < batch; ++i) {
                pieces[i] = {&buffer[((slot + i) % ringSlots_) * stride], packetBytes_};
                messages[i].msg_hdr.msg_iov = &pieces[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            n = ::recvmmsg(socket_.fd(), messages, batch, MSG_DONTWAIT | MSG_TRUNC, nullptr);
            if (n > 0) slot = (slot + static_cast<uint32_t>(n)) % ringSlots_;
        }
        if (n < 0) {
            // Any other error ends the loop, and packets() stops rising. The short poll below lets
            // an idle receiver notice Stop.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            pollfd p{socket_.fd(), POLLIN, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        packets_.Add(static_cast<uint64_t>(n));
    }
}

double RawReceiver::cpuSeconds() const {
    return CpuSecondsOf(thread_);
}

// The payload passed on excludes the 16 header bytes, and shape.wide is not passed on at all. A
// FrameSender for this camera must keep the default port.
std::shared_ptr<GCam> HandCamera(const StreamShape& shape) {
    GDesc desc = netsim::MinimalDescription();
    desc.ip = kCameraIp;
    desc.key = "BENCHCAM";
    desc.port = kStreamPort - 1;
    desc.streamPort = kStreamPort;
    desc.res[0].width = shape.width;
    desc.res[0].height = shape.height;
    auto adapter = std::make_shared<GAdapter>(nettest::LoopbackAdapter());
    auto camera = std::make_shared<GCam>(adapter, 16, shape.payload, desc);
    camera->SetSid(1);
    return camera;
}

}  // namespace vandrel::bench
