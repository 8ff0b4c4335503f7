#pragma once
// The packets of one block of a packet-socket receive ring (TPACKET_V3), as
// the kernel lays them out: the block's header, then each packet behind its
// own header and link address, the offset of the next one in each. The
// Windows tree has no such ring (packet_ring_windows.cpp): its reader finds no
// packet.
#if !defined(_WIN32)
#include <linux/if_packet.h>
#endif

#include <cstdint>

#include "net/ip_datagram.h"

namespace vandrel {

// One captured packet, from its IPv4 header on.
struct RingPacket {
    const uint8_t* ip = nullptr;
    uint32_t captured = 0;
    ChecksumState checksum = ChecksumState::kUnchecked;
};

#if !defined(_WIN32)
class RingBlockReader {
  public:
    RingBlockReader() = default;
    RingBlockReader(const uint8_t* block, uint32_t blockBytes)
        : block_(block), blockBytes_(blockBytes) {
        const auto& header = *reinterpret_cast<const tpacket_block_desc*>(block);
        left_ = header.hdr.bh1.num_pkts;
        at_ = header.hdr.bh1.offset_to_first_pkt;
    }

    // The next packet for this host; false when the block has no more.
    bool Next(RingPacket& packet) {
        while (left_ > 0) {
            --left_;
            if (at_ + sizeof(tpacket3_hdr) + kLinkAt > blockBytes_) break;
            const auto& h = *reinterpret_cast<const tpacket3_hdr*>(block_ + at_);
            const uint32_t start = at_ + h.tp_net;
            at_ = h.tp_next_offset ? at_ + h.tp_next_offset : blockBytes_;
            if (start > blockBytes_ || h.tp_snaplen > blockBytes_ - start) continue;
            const auto& link = *reinterpret_cast<const sockaddr_ll*>(
                reinterpret_cast<const uint8_t*>(&h) + kLinkAt);
            // What the system's IP receive would not take: another host's
            // packet seen in promiscuous mode, or one of this host's own.
            if (link.sll_pkttype != PACKET_HOST) continue;
            packet.ip = block_ + start;
            packet.captured = h.tp_snaplen;
            packet.checksum = (h.tp_status & (TP_STATUS_CSUMNOTREADY | TP_STATUS_CSUM_VALID))
                                  ? ChecksumState::kChecked
                                  : ChecksumState::kUnchecked;
            return true;
        }
        left_ = 0;
        return false;
    }

    // Where the kernel puts a packet's link address: behind its header.
    static constexpr uint32_t kLinkAt = TPACKET_ALIGN(sizeof(tpacket3_hdr));

  private:
    const uint8_t* block_ = nullptr;
    uint32_t blockBytes_ = 0;
    uint32_t left_ = 0;
    uint32_t at_ = 0;
};
#else
class RingBlockReader {
  public:
    RingBlockReader() = default;
    RingBlockReader(const uint8_t*, uint32_t) {}
    bool Next(RingPacket&) { return false; }
};
#endif

}  // namespace vandrel
