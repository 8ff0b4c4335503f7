// libFuzzer target: the stream's datagram classifier on any bytes, the
// packet ring's reader of IPv4 packets on the same bytes (what it hands on
// lies inside them) and its rule for a ring packet (every slot it lends
// points inside the datagram and comes back), then a run of stream datagrams
// made from the input (data packets of small frames, the camera's control
// packets, raw bytes, flushes and pauses) through the frame baskets. Every
// frame handed on must be whole and in packet order, and every slot must
// come back. Build with clang: fuzz_net_stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/net_protocol.h"
#include "net/packet_pool.h"
#include "net/stream_datagram.h"
#include "net/stream_reassembly.h"
#if defined(__linux__)
#include <vector>

#include "net/ip_datagram.h"
#include "net/ring_intake.h"
#include "tests/net/ring_block_builder.h"
#endif

namespace {

namespace np = vandrel::netproto;

constexpr uint32_t kMaxnum = 32;
constexpr uint32_t kPayload = 24;

void Check(bool ok) {
    if (!ok) std::abort();
}

class CheckingSink : public vandrel::StreamSink {
  public:
    void SendAck(uint32_t) override {}
    void SendLost(uint32_t frame, uint32_t first, uint32_t last) override {
        Check(frame != 0 && first <= last && last < kMaxnum);
    }
    void Deliver(const vandrel::PacketSlot* const* slots, uint32_t count) override {
        Check(count > 0 && count <= kMaxnum);
        const uint32_t frame = np::GetU32(slots[0]->header + 4);
        // Frame numbers only grow, unless the camera's numbering started again.
        Check(frame > lastDelivered || reassembler->restarts() > restartsAtLast);
        restartsAtLast = reassembler->restarts();
        for (uint32_t i = 0; i < count; ++i) {
            Check(slots[i] != nullptr);
            if (within) {
                Check(slots[i]->packet >= within && slots[i]->payload >= slots[i]->packet);
                Check(slots[i]->payload + slots[i]->payloadLength <= withinEnd);
            }
            Check(np::GetU32(slots[i]->header + 4) == frame);
            Check(np::GetU32(slots[i]->header + 8) == i);
            Check(np::GetU32(slots[i]->header + 12) == count);
        }
        lastDelivered = frame;
    }
    const vandrel::Reassembler* reassembler = nullptr;
    // When set, every packet handed on lies in [within, withinEnd).
    const uint8_t* within = nullptr;
    const uint8_t* withinEnd = nullptr;
    uint32_t lastDelivered = 0;
    uint32_t restartsAtLast = 0;
};

// Reads the input front to back; zeros once it runs out.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t{Byte()} << (8 * i);
        return w;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

#if defined(__linux__)
// The input as an IPv4 packet, of the flow its own header names (so the
// flow checks pass as often as not), and as the datagram of a ring packet.
void ReadAsRingPacket(const uint8_t* data, size_t size) {
    vandrel::UdpFlow flow;
    if (size >= 24) {
        std::memcpy(&flow.sourceAddress, data + 12, 4);
        std::memcpy(&flow.targetAddress, data + 16, 4);
        const size_t at = size_t{data[0] & 0x0Fu} * 4;
        if (at + 4 <= size) {
            std::memcpy(&flow.sourcePort, data + at, 2);
            std::memcpy(&flow.targetPort, data + at + 2, 2);
        }
    }
    for (auto state : {vandrel::ChecksumState::kUnchecked, vandrel::ChecksumState::kChecked}) {
        const vandrel::IpDatagram d = vandrel::ReadIpDatagram(data, size, flow, state);
        if (d.kind == vandrel::IpDatagramKind::kDatagram)
            Check(d.data >= data + 28 && d.data + d.length <= data + size);
    }

    const vandrel::UdpFlow ours{1, 2, 3, 4};
    if (size > 60000) return;
    nettest::RingBlockBuilder block(static_cast<uint32_t>(size) + 1024);
    if (!block.Add(nettest::UdpPacket(ours, data, size))) return;
    vandrel::RingBlockReader reader(block.data(), block.size());
    vandrel::RingPacket packet;
    Check(reader.Next(packet));
    vandrel::PacketPool pool;
    vandrel::StreamStats stats;
    CheckingSink sink;
    vandrel::Reassembler r(pool, sink, stats, 16);
    sink.reassembler = &r;
    sink.within = packet.ip + 28;
    sink.withinEnd = packet.ip + 28 + size;
    if (!pool.Allocate(vandrel::Reassembler::kBaskets * kMaxnum, 16 + kPayload + 64, 16) ||
        !r.Init(kMaxnum))
        return;
    pool.FreeAll();
    uint32_t uses = 0;
    const uint32_t packetSize = 16 + kPayload;
    const auto intake = vandrel::TakeRingPacket(packet, ours, packetSize, uses, pool, r, false);
    Check(intake != vandrel::RingIntake::kIgnored && intake != vandrel::RingIntake::kPieced);
    Check(intake != vandrel::RingIntake::kOversize || size > packetSize);
    Check(uses <= pool.capacity());
    r.DiscardAll();
    Check(uses == 0 && pool.freeCount() == pool.capacity());
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t hsize : {16u, 18u}) {
        const vandrel::StreamDatagram d = vandrel::ClassifyDatagram(data, size, hsize, 5, kMaxnum);
        if (d.kind == vandrel::DatagramKind::kData)
            Check(size > hsize && d.frame > 5 && d.packet < d.count && d.count <= kMaxnum);
        if (d.kind == vandrel::DatagramKind::kStale) Check(d.frame != 0 && d.frame <= 5);
    }
#if defined(__linux__)
    ReadAsRingPacket(data, size);
#endif

    Input in(data, size);
    const uint32_t hsize = (in.Byte() & 1) ? 18 : 16;
    vandrel::PacketPool pool;
    vandrel::StreamStats stats;
    CheckingSink sink;
    vandrel::Reassembler r(pool, sink, stats, hsize);
    sink.reassembler = &r;
    const uint32_t slotBytes = hsize + kPayload + 64;
    if (!pool.Allocate(vandrel::Reassembler::kBaskets * kMaxnum, slotBytes, hsize)) return 0;
    pool.FreeAll();
    if (!r.Init(kMaxnum)) return 0;
    r.waitPercent = in.Byte() % 4 == 0 ? 0 : in.Byte();
    uint32_t base = in.Word() | 1;
    bool paused = false;
    while (in.more()) {
        const uint8_t what = in.Byte();
        uint8_t bytes[kPayload + 64] = {};
        size_t length = 0;
        switch (what % 6) {
            case 0:
            case 1:
            case 2: {  // a data packet of a frame near the base
                uint8_t* h = bytes + hsize - np::kStreamHeader;
                h[0] = 'X';
                h[1] = 'W';
                np::PutU32(h + 4, base + (in.Byte() % 8));
                np::PutU32(h + 8, in.Byte() % 40);
                np::PutU32(h + 12, in.Byte() % 40);
                length = hsize + 1 + in.Byte() % kPayload;
                break;
            }
            case 3: {  // a control packet of the camera
                bytes[0] = 'X';
                bytes[1] = 'W';
                const uint8_t type = in.Byte();
                bytes[3] = type % 3 == 0 ? 'A' : type % 3 == 1 ? 'D' : type;
                np::PutU32(bytes + 4, base + (in.Byte() % 8));
                length = 8 + in.Byte() % 22;
                break;
            }
            case 4: {  // raw bytes
                length = in.Byte() % sizeof bytes;
                for (size_t i = 0; i < length; ++i) bytes[i] = in.Byte();
                break;
            }
            case 5: {  // the host's controls, or the camera numbering afresh
                const uint8_t c = in.Byte();
                if (c % 4 == 0) r.Flush();
                if (c % 4 == 1) paused = !paused;
                if (c % 4 == 2) base = in.Word() | 1;
                if (c % 4 == 3) base += in.Byte();
                if (paused) r.DiscardAll();
                continue;
            }
        }
        vandrel::PacketSlot* slot = pool.Take();
        Check(slot != nullptr);
        std::memcpy(slot->packet, bytes, length);
        r.OnDatagram(slot, length, paused);
        Check(pool.freeCount() <= pool.capacity());
    }
    r.DiscardAll();
    Check(pool.freeCount() == pool.capacity());
    const vandrel::StatsRecord s = stats.Record();
    Check(s.discard + s.ack <= s.recv);
    return 0;
}
