/*
 * Sets up and ends the receiving side of one camera stream and sends its start, ack and lost
 * packets. The constructor sizes the baskets from the frame's size on the wire and offers the
 * stream to a driver first; only without one does it allocate slots and open the sockets, with a
 * packet ring where allowed. Start then runs a single receive thread on the driver loop or the
 * socket loop, and Stop joins it. Host threads steer that thread through atomics or the driver's
 * controls, while the reassembler calls back into SendAck, SendLost and Deliver.
 */
#include "net/geng.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/clock.h"
#include "base/log.h"
#include "net/command_ids.h"
#include "net/frame_bytes.h"
#include "net/gcam.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

constexpr int kReceiveBufferBytes = 0x1000000;  // 16 MiB
constexpr uint32_t kSlotSpare = 64;
constexpr uint32_t kFatalOversize = 2;
constexpr uint32_t kFatalFlag = 0x80000000;
// A packet ring holds what the socket's receive buffer would (the system
// counts 16 MiB of it twice), and the frames of every basket twice over.
constexpr size_t kRingLeastBytes = 2 * size_t{kReceiveBufferBytes};
constexpr size_t kRingPacketOverhead = 128;  // the ring's header and the IPv4 and UDP headers
// The slot buffer of one engine never grows beyond this.
constexpr uint64_t kMostSlotMemory = uint64_t{1} << 32;

void PutStreamHeader(uint8_t* p, uint8_t sid, uint8_t type) {
    p[0] = np::kMagic0;
    p[1] = np::kMagic1;
    p[2] = sid;
    p[3] = type;
}

}  // namespace

// Adding 35 and rounding down to a multiple of 32 leaves 4 to 35 slots above the whole-packet
// count: 1,000,000 bytes at 1000 each are 1000 packets and give 1024 slots. A payload size of 0 is
// treated as 1. The cap at UINT32_MAX is a size the constructor's memory limit turns down.
uint32_t BasketSlots(uint64_t frameBytes, uint32_t payloadSize) {
    const uint64_t slots = (frameBytes / (payloadSize ? payloadSize : 1) + 35) / 32 * 32;
    return slots > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(slots);
}

uint8_t PayloadCode(uint32_t payloadSize) {
    return payloadSize < 4000 ? 1 : payloadSize < 8000 ? 2 : 0;
}

// The reassembler is handed pool_ and stats_, so both must stay declared before it in the class;
// members are built in declaration order.
GEng::GEng(GCam& camera, uint8_t resolution, uint8_t format, const RoiRect& roi,
           FrameCallback onFrame)
    : camera_(camera),
      ip_(camera.desc().ip),
      sid_(camera.sid()),
      resolution_(resolution),
      wide_(format != 0),
      roi_(roi),
      payloadSize_(camera.payloadSize()),
      packetSize_(camera.packetSize()),
      slotBytes_(camera.packetSize() + kSlotSpare),
      onFrame_(std::move(onFrame)),
      reassembler_(pool_, *this, stats_, camera.hsize()) {
    VLOG_DEBUG("%s: %s", "GEng", ip_.c_str());
    const GDesc& desc = camera.desc();
    // Room for the frame as the camera sends it in that format: three bytes
    // a pixel for the 24-bit formats, though the start packet only says wide.
    uint64_t frameBytes = desc.extrabytes;
    if (resolution < desc.res.size()) {
        const uint64_t pixels = uint64_t{desc.res[resolution].width} * desc.res[resolution].height;
        // The larger estimate wins. For 1920 x 1080 in a 24-bit format the wire size is 6,220,800
        // bytes plus trailer, against 4,147,200 plus trailer from the wide flag alone.
        frameBytes = std::max(FrameBytesOnWire(format, pixels, desc.extrabytes),
                              (wide_ ? 2 : 1) * pixels + desc.extrabytes);
    }
    maxnum_ = BasketSlots(frameBytes, payloadSize_);
    // The ack's header is written once here; SendAck changes only the frame number.
    PutStreamHeader(ackPacket_, sid_, np::kAck);
    // The driver is tried before any slot is allocated, so a stream it carries costs no slot
    // memory.
    OpenDriver(camera, format, frameBytes);
    if (driver_) return;  // the driver's own buffers carry the stream
    // Computed in 64 bits so that a huge frame cannot wrap past the limit. The limit is tested
    // before Allocate, which also keeps the 32-bit slot count passed there from overflowing.
    const uint64_t memory = uint64_t{slotBytes_} * Reassembler::kBaskets * maxnum_;
    VLOG_DEBUG("%s: gsize = %u, maxnum = %u, mem = %u", "GEng", slotBytes_, maxnum_,
               static_cast<uint32_t>(memory));
    if (memory > kMostSlotMemory ||
        !pool_.Allocate(Reassembler::kBaskets * maxnum_, slotBytes_, camera.hsize()) ||
        !reassembler_.Init(maxnum_)) {
        VLOG_ERROR("%s: out of memory", "GEng");
        // No slots and no sockets: the engine receives nothing.
        data_.Close();
        local_ = sockaddr_in{};
        return;
    }
    OpenSockets(camera);
}

GEng::~GEng() {
    // The receive thread uses the members, so it must be joined before they are destroyed; the
    // counters read next are then final.
    Stop();
    const StatsRecord s = stats_.Record();
    VLOG_ERROR("%s: %s, totalframe = %u, recv = %llu, lost = %llu, ack = %u, discard = %u", "~GEng",
               ip_.c_str(), s.totalframe, static_cast<unsigned long long>(s.recv),
               static_cast<unsigned long long>(s.lost), s.ack, s.discard);
}

bool GEng::OpenDataSocket(const GCam& camera) {
    const GDesc& desc = camera.desc();
    const sockaddr_in target = MakeSockAddr(desc.ip.c_str(), desc.streamPort);
    if (target.sin_family != AF_INET || !camera.adapter()) return false;
    data_ = socknew(camera.adapter()->address, false);
    if (!data_.valid()) return false;
    // From here each step runs only if the previous ones succeeded, and a failure ends in the
    // shared cleanup below, which resets local_ so that it reports port 0.
    bool ok = socket_calls::LocalAddress(data_.fd(), local_) == 0;
    if (!ok) VLOG_ERROR("%s: getsockname", "GEng");
    ok = ok && socksetopt(data_.fd(), SocketOption::kReceiveBuffer, kReceiveBufferBytes) == 0;
    if (ok) {
        // The system caps the plain request at its limit; a process allowed
        // to go beyond it gets the whole buffer.
        int granted = 0;
        socket_calls::GetOption(data_.fd(), SocketOption::kReceiveBuffer, granted);
        // The forced request may be refused; its result is ignored and the stream runs with the
        // buffer it was granted.
        if (granted < kReceiveBufferBytes)
            (void)socket_calls::SetOption(data_.fd(), SocketOption::kReceiveBufferForce,
                                          kReceiveBufferBytes);
    }
    ok = ok && sockconn(data_.fd(), target) == 0;
    if (!ok) {
        data_.Close();
        local_ = sockaddr_in{};
        return false;
    }
    VLOG_DEBUG("%s: host = %s, camera = %s", "GEng", FormatHostPort(local_).c_str(),
               FormatHostPort(target).c_str());
    return true;
}

void GEng::OpenSockets(const GCam& camera) {
    // The data socket may already be open from the attempt to use a driver; it is then kept.
    if (!data_.valid() && !OpenDataSocket(camera)) return;
    const GDesc& desc = camera.desc();
    const sockaddr_in target = MakeSockAddr(desc.ip.c_str(), desc.streamPort);
    pool_.FreeAll();
    broadcast_ = socknew(camera.adapter()->address, true);
    // The broadcast socket is optional: if it cannot be connected it is closed, and acks and lost
    // reports go out on the data socket.
    if (broadcast_.valid() &&
        sockconn(broadcast_.fd(), SockAddrOf(INADDR_BROADCAST, desc.streamPort)) != 0)
        broadcast_.Close();
    // The flow describes incoming packets: the camera is the source, this host the target.
    // Addresses and ports stay in network byte order, as sockaddr_in holds them.
    flow_.sourceAddress = target.sin_addr.s_addr;
    flow_.sourcePort = target.sin_port;
    flow_.targetAddress = local_.sin_addr.s_addr;
    flow_.targetPort = local_.sin_port;
    if (camera.receivePath() == ReceivePath::kRingWhenAllowed) OpenRing(camera);
}

void GEng::OpenRing(const GCam& camera) {
    const size_t frames =
        size_t{Reassembler::kBaskets} * maxnum_ * (packetSize_ + kRingPacketOverhead) * 2;
    ring_ = PacketRing::Open(camera.adapter()->ifindex, flow_, std::max(kRingLeastBytes, frames));
    // The socket keeps the port (and sends); what it would receive, the ring has.
    if (ring_ && !MuteSocket(data_.fd())) ring_.reset();
    readsRing_.store(ring_ != nullptr, std::memory_order_release);
}

void GEng::Start() {
    VLOG_DEBUG("%s: eng", "init");
    // driver_ is settled in the constructor, so the thread keeps to one loop for its whole life.
    thread_ = std::thread([this] { driver_ ? loopdrv() : loopsock(); });
}

// Clears the flag and stops the driver before joining, since the join waits for the loop to
// return. A repeated call does no harm, but the receive thread itself must not call it, as it
// would join itself.
void GEng::Stop() {
    running_.store(0, std::memory_order_release);
    if (driver_) driver_->Stop();
    if (thread_.joinable()) thread_.join();
}

void GEng::SetWaitPercent(uint32_t percent) {
    // Stored even when a driver carries the stream, so that waitPercent() reports the current
    // setting.
    reassembler_.waitPercent.store(percent);
    if (driver_) driver_->Control(cmdid::kWaitPercent, percent);
}

void GEng::RequestFlush() {
    if (driver_)
        driver_->RequestFlush();
    else
        flush_.store(true, std::memory_order_release);
}

void GEng::SetPause(bool pause) {
    pause_.store(pause, std::memory_order_release);
    if (driver_) driver_->Control(cmdid::kPause, pause ? 1 : 0);
}

StatsRecord GEng::Statistics() const {
    if (!driver_) return stats_.Record();
    StatsRecord record;
    driver_->Statistics(record);
    return record;
}

uint32_t GEng::ack() const {
    // Through a driver each call fetches the whole statistics record. GCam::SuperviseStream only
    // looks for a change in this count.
    return driver_ ? Statistics().ack : stats_.ack.Get();
}

double GEng::receiveCpuSeconds() const {
    clockid_t clock;
    timespec ts;
    if (!thread_.joinable() ||
        pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Clears the running flag without joining, because OnOversize calls it on the receive thread. The
// event code has the top bit set: 2 is posted as 0x80000002.
void GEng::fatal(uint32_t code) {
    failed_.store(true);
    VLOG_DEBUG("%s: %u", "fatal", code);
    running_.store(0, std::memory_order_release);
    camera_.PostEvent(code | kFatalFlag, 0);
}

// The region goes out as left, width, top, height: left 16 and right 656 are sent as 16 and 640.
// Without a data socket the result is -1.
long GEng::SendStartPacket(uint8_t type) {
    uint8_t p[kMinDatagram] = {};
    PutStreamHeader(p, sid_, type);
    p[4] = resolution_;
    p[5] = wide_ ? 1 : 0;
    p[6] = PayloadCode(payloadSize_);
    np::PutU16(p + 8, static_cast<uint16_t>(roi_.left));
    np::PutU16(p + 10, static_cast<uint16_t>(roi_.right - roi_.left));
    np::PutU16(p + 12, static_cast<uint16_t>(roi_.top));
    np::PutU16(p + 14, static_cast<uint16_t>(roi_.bottom - roi_.top));
    return data_.valid() ? socksend(data_.fd(), p, sizeof p) : -1;
}

void GEng::OnOversize() {
    // Isolated oversize datagrams (a stray sender) are dropped; a stream that
    // keeps sending them (jumbo frames the path does not carry) ends.
    oversize_.Add(1);
    const uint64_t count = oversize_.Get();
    const uint64_t all = stats_.recv.Get() + count;
    // Logs the 1st, 101st, 201st and so on, so a steady run does not flood the log.
    if (count % 100 == 1)
        VLOG_DEBUG("%s: errcode = %u, maybe jumbo frame, emsgsize = %llu, packet = %llu",
                   "loopsock", static_cast<unsigned>(EMSGSIZE),
                   static_cast<unsigned long long>(count),
                   static_cast<unsigned long long>(stats_.recv.Get()));
    // Needs more than 100 datagrams and an integer share above 10 percent: 11 of 101 gives 10 and
    // goes on, 12 of 101 gives 11 and ends the stream. The failed_ test keeps the error from being
    // raised twice.
    if (all > 100 && count * 100 / all > 10 && !failed_.load()) {
        VLOG_ERROR("%s: errcode = %u, maybe jumbo frame, emsgsize = %llu, packet = %llu",
                   "loopsock", static_cast<unsigned>(EMSGSIZE),
                   static_cast<unsigned long long>(count),
                   static_cast<unsigned long long>(stats_.recv.Get()));
        fatal(kFatalOversize);
    }
}

void GEng::SendAck(uint32_t frame) {
    // The packet is a shared member patched in place, which works because acks are sent only from
    // the receive thread.
    np::PutU32(ackPacket_ + 4, frame);
    const int fd = broadcast_.valid() ? broadcast_.fd() : data_.fd();
    socksend(fd, ackPacket_, sizeof ackPacket_);
}

void GEng::SendLost(uint32_t frame, uint32_t first, uint32_t last) {
    uint8_t p[16] = {};
    PutStreamHeader(p, sid_, np::kLost);
    np::PutU32(p + 4, frame);
    np::PutU32(p + 8, first);
    np::PutU32(p + 12, last);
    const int fd = broadcast_.valid() ? broadcast_.fd() : data_.fd();
    socksend(fd, p, sizeof p);
}

void GEng::Deliver(const PacketSlot* const* slots, uint32_t count) {
    // Without a callback the frame is simply dropped.
    if (onFrame_) onFrame_(slots, count);
}

}  // namespace vandrel
