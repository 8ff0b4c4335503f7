#pragma once
// Blocks of a packet-socket receive ring laid out in ordinary memory as the
// kernel lays them out, for reading them without a kernel: IPv4 packets of
// one UDP flow, each behind its ring header and link address.
#include <arpa/inet.h>
#include <linux/if_packet.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/ip_datagram.h"
#include "net/ring_block.h"

namespace nettest {

// An IPv4 packet of `flow` carrying `payload` as its UDP datagram, header
// checksum set, no UDP checksum.
inline std::vector<uint8_t> UdpPacket(const vandrel::UdpFlow& flow, const uint8_t* payload,
                                      size_t length) {
    std::vector<uint8_t> p(28 + length, 0);
    p[0] = 0x45;
    p[2] = static_cast<uint8_t>(p.size() >> 8);
    p[3] = static_cast<uint8_t>(p.size());
    p[8] = 64;
    p[9] = 17;
    std::memcpy(&p[12], &flow.sourceAddress, 4);
    std::memcpy(&p[16], &flow.targetAddress, 4);
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum += uint32_t{p[i]} << 8 | p[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    p[10] = static_cast<uint8_t>(~sum >> 8);
    p[11] = static_cast<uint8_t>(~sum);
    std::memcpy(&p[20], &flow.sourcePort, 2);
    std::memcpy(&p[22], &flow.targetPort, 2);
    p[24] = static_cast<uint8_t>((8 + length) >> 8);
    p[25] = static_cast<uint8_t>(8 + length);
    if (length) std::memcpy(&p[28], payload, length);
    return p;
}

class RingBlockBuilder {
  public:
    explicit RingBlockBuilder(uint32_t blockBytes) : block_(blockBytes, 0) {
        header().hdr.bh1.offset_to_first_pkt = kFirst;
        at_ = kFirst;
    }
    // False when the block is full.
    bool Add(const std::vector<uint8_t>& ip, uint8_t packetType = PACKET_HOST,
             uint32_t status = TP_STATUS_USER | TP_STATUS_CSUM_VALID) {
        const uint32_t net = TPACKET_ALIGN(vandrel::RingBlockReader::kLinkAt + sizeof(sockaddr_ll));
        const uint32_t size = TPACKET_ALIGN(net + static_cast<uint32_t>(ip.size()));
        if (at_ + size > block_.size()) return false;
        if (last_) reinterpret_cast<tpacket3_hdr*>(&block_[last_])->tp_next_offset = at_ - last_;
        auto* h = reinterpret_cast<tpacket3_hdr*>(&block_[at_]);
        h->tp_next_offset = 0;
        h->tp_snaplen = h->tp_len = static_cast<uint32_t>(ip.size());
        h->tp_mac = h->tp_net = static_cast<uint16_t>(net);
        h->tp_status = status;
        auto* link =
            reinterpret_cast<sockaddr_ll*>(&block_[at_ + vandrel::RingBlockReader::kLinkAt]);
        link->sll_family = AF_PACKET;
        link->sll_pkttype = packetType;
        std::memcpy(&block_[at_ + net], ip.data(), ip.size());
        last_ = at_;
        at_ += size;
        ++header().hdr.bh1.num_pkts;
        return true;
    }
    uint8_t* data() { return block_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(block_.size()); }
    uint32_t packets() { return header().hdr.bh1.num_pkts; }

  private:
    static constexpr uint32_t kFirst = TPACKET_ALIGN(sizeof(tpacket_block_desc));
    tpacket_block_desc& header() { return *reinterpret_cast<tpacket_block_desc*>(block_.data()); }
    std::vector<uint8_t> block_;
    uint32_t at_ = 0;
    uint32_t last_ = 0;
};

}  // namespace nettest
