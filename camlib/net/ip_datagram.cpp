#include "net/ip_datagram.h"

#include <cstring>

namespace vandrel {
namespace {

constexpr size_t kIpHeader = 20;
constexpr size_t kUdpHeader = 8;
constexpr uint8_t kUdp = 17;
constexpr uint16_t kMoreFragments = 0x2000;
constexpr uint16_t kFragmentOffset = 0x1FFF;

uint16_t Big16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t Raw32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t Raw16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The ones'-complement sum of the bytes as 16-bit words in memory order, an
// odd last byte padded with zero, not yet folded. Taken four bytes at a time
// and folded at the end, it is the same sum; in memory order rather than
// network order, its test against all ones is the same test.
uint64_t SumWords(const uint8_t* p, size_t length, uint64_t sum) {
    for (; length >= 4; p += 4, length -= 4) sum += Raw32(p);
    if (length >= 2) {
        sum += Raw16(p);
        p += 2;
        length -= 2;
    }
    if (length) {
        uint16_t last = 0;
        std::memcpy(&last, p, 1);
        sum += last;
    }
    return sum;
}

uint16_t Fold(uint64_t sum) {
    sum = (sum & 0xFFFFFFFF) + (sum >> 32);
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

// The IPv4 header's own sum; most headers carry no options.
uint64_t HeaderSum(const uint8_t* ip, size_t headerLength) {
    if (headerLength != kIpHeader) return SumWords(ip, headerLength, 0);
    return uint64_t{Raw32(ip)} + Raw32(ip + 4) + Raw32(ip + 8) + Raw32(ip + 12) + Raw32(ip + 16);
}

// The UDP checksum over the pseudo header, the UDP header and the data.
bool UdpChecksumGood(const uint8_t* ip, const uint8_t* udp, uint16_t udpLength) {
    uint8_t pseudo[12] = {};
    std::memcpy(pseudo, ip + 12, 8);  // source and target addresses
    pseudo[9] = kUdp;
    pseudo[10] = static_cast<uint8_t>(udpLength >> 8);
    pseudo[11] = static_cast<uint8_t>(udpLength);
    return Fold(SumWords(udp, udpLength, SumWords(pseudo, sizeof pseudo, 0))) == 0xFFFF;
}

}  // namespace

IpDatagram ReadIpDatagram(const uint8_t* ip, size_t captured, const UdpFlow& flow,
                          ChecksumState checksum) {
    IpDatagram d;
    if (captured < kIpHeader || ip[0] >> 4 != 4) return d;
    const size_t headerLength = static_cast<size_t>(ip[0] & 0x0F) * 4;
    const uint16_t total = Big16(ip + 2);
    // The system drops what its IP receive would not pass on: a header that
    // does not fit, a length beyond what came, a bad header checksum.
    if (headerLength < kIpHeader || total < headerLength || total > captured) return d;
    if (Fold(HeaderSum(ip, headerLength)) != 0xFFFF) return d;
    if (ip[9] != kUdp || Raw32(ip + 12) != flow.sourceAddress ||
        Raw32(ip + 16) != flow.targetAddress)
        return d;
    const uint16_t fragment = Big16(ip + 6);
    if (fragment & kFragmentOffset) return d;  // no UDP header in it
    const uint8_t* udp = ip + headerLength;
    const size_t carried = total - headerLength;
    if (carried < kUdpHeader || Raw16(udp) != flow.sourcePort || Raw16(udp + 2) != flow.targetPort)
        return d;
    const uint16_t udpLength = Big16(udp + 4);
    if (udpLength < kUdpHeader) return d;
    if (fragment & kMoreFragments) {
        d.kind = IpDatagramKind::kFirstFragment;
        d.length = udpLength - kUdpHeader;
        return d;
    }
    if (udpLength > carried) return d;
    if (checksum == ChecksumState::kUnchecked && Raw16(udp + 6) != 0 &&
        !UdpChecksumGood(ip, udp, udpLength))
        return d;
    d.kind = IpDatagramKind::kDatagram;
    d.data = udp + kUdpHeader;
    d.length = udpLength - kUdpHeader;
    return d;
}

}  // namespace vandrel
