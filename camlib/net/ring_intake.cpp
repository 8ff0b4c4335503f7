#include "net/ring_intake.h"

#include <algorithm>

#include "net/stream_datagram.h"

namespace vandrel {
namespace {

// A datagram longer than the stream's packets that is a run of them, back to
// back, each a whole data packet: a sender's segmentation offload that a
// loopback or virtual link passed on in one piece. The socket would have
// received it as that many datagrams.
bool IsRunOfPackets(const uint8_t* data, uint32_t length, uint32_t packetSize,
                    const Reassembler& baskets) {
    for (uint32_t at = 0; at < length; at += packetSize) {
        const uint32_t n = std::min(packetSize, length - at);
        const StreamDatagram s =
            ClassifyDatagram(data + at, n, baskets.hsize(), 0, baskets.maxnum());
        if (s.kind != DatagramKind::kData) return false;
    }
    return true;
}

bool HandOn(const uint8_t* data, uint32_t length, uint32_t& uses, PacketPool& pool,
            Reassembler& baskets, bool paused) {
    PacketSlot* slot = pool.Take();
    if (!slot) return false;
    // The datagram stays where the kernel put it until its slot comes back.
    pool.Lend(*slot, const_cast<uint8_t*>(data), uses);
    baskets.OnDatagram(slot, length, paused);
    return true;
}

}  // namespace

RingIntake TakeRingPacket(const RingPacket& packet, const UdpFlow& flow, uint32_t packetSize,
                          uint32_t& uses, PacketPool& pool, Reassembler& baskets, bool paused) {
    const IpDatagram d = ReadIpDatagram(packet.ip, packet.captured, flow, packet.checksum);
    switch (d.kind) {
        case IpDatagramKind::kForeign:
            return RingIntake::kIgnored;
        case IpDatagramKind::kFirstFragment:
            return d.length > packetSize ? RingIntake::kOversize : RingIntake::kPieced;
        case IpDatagramKind::kDatagram:
            break;
    }
    if (d.length <= packetSize)
        return HandOn(d.data, d.length, uses, pool, baskets, paused) ? RingIntake::kHandedOn
                                                                     : RingIntake::kNoSlot;
    if (!IsRunOfPackets(d.data, d.length, packetSize, baskets)) return RingIntake::kOversize;
    for (uint32_t at = 0; at < d.length; at += packetSize)
        if (!HandOn(d.data + at, std::min(packetSize, d.length - at), uses, pool, baskets, paused))
            return RingIntake::kNoSlot;
    return RingIntake::kHandedOn;
}

}  // namespace vandrel
