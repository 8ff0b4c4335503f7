#pragma once
// One packet of a receive ring on its way to the frame baskets: the UDP
// datagram read out of it and, when it belongs to the stream, lent to a
// slot where it lies.
#include <cstdint>

#include "net/ip_datagram.h"
#include "net/packet_pool.h"
#include "net/ring_block.h"
#include "net/stream_reassembly.h"

namespace vandrel {

enum class RingIntake : uint8_t {
    kHandedOn,  // to the baskets, which keep or drop it (a run of packets: each)
    kOversize,  // longer than the stream's packets
    kPieced,    // within their size but in pieces: only the system joins them
    kNoSlot,    // every slot in use
    kIgnored,   // not a datagram of the stream
};

// `uses` counts the slots lent into the packet's block. A datagram of several
// whole stream packets back to back is handed on as those packets.
RingIntake TakeRingPacket(const RingPacket& packet, const UdpFlow& flow, uint32_t packetSize,
                          uint32_t& uses, PacketPool& pool, Reassembler& baskets, bool paused);

}  // namespace vandrel
