/*
 * Checks ReadIpDatagram against IPv4 packets made by hand, with no socket involved. Packet builds
 * a well-formed packet of kFlow, a test then bends some bytes of it, and Reseal can make the
 * header checksum fit again, so that the bent field and not the checksum is what gets judged. The
 * result is compared by kind and, for an accepted datagram, by its length and mostly also by where
 * its data starts. Offsets count from the IPv4 header: without options the UDP header starts at 20
 * and the payload at 28.
 */
#include "net/ip_datagram.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace vandrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Addresses and ports are in network byte order, so Packet can copy them into the headers as they
// are.
const UdpFlow kFlow{inet_addr("10.0.0.2"), inet_addr("10.0.0.1"), htons(42001), htons(50000)};

void PutBig16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// The Internet checksum: big-endian 16-bit words added up, carries folded back in, the result
// inverted. `sum` brings in words that lie elsewhere, here the UDP pseudo header. An odd last byte
// counts as the high half of a word, so a lone 0x03 adds 0x0300.
uint16_t Checksum(const uint8_t* p, size_t n, uint32_t sum = 0) {
    for (size_t i = 0; i + 1 < n; i += 2) sum += uint32_t{p[i]} << 8 | p[i + 1];
    if (n & 1) sum += uint32_t{p[n - 1]} << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// An IPv4 packet of the flow with `payload` bytes of UDP payload, headers and
// checksums as a sender makes them; `options` words of IPv4 options.
Bytes Packet(size_t payload, unsigned options = 0) {
    const size_t ipHeader = 20 + 4 * options;
    Bytes p(ipHeader + 8 + payload, 0);
    // Version 4 and the header length in 32-bit words: 0x45 without options, 0x47 with two words
    // of them.
    p[0] = static_cast<uint8_t>(0x40 | (ipHeader / 4));
    PutBig16(&p[2], static_cast<uint32_t>(p.size()));
    p[8] = 64;
    p[9] = 17;
    std::memcpy(&p[12], &kFlow.sourceAddress, 4);
    std::memcpy(&p[16], &kFlow.targetAddress, 4);
    // Bytes 10 and 11 are still zero here, as the sum over the header requires.
    PutBig16(&p[10], Checksum(p.data(), ipHeader));
    uint8_t* udp = &p[ipHeader];
    std::memcpy(udp, &kFlow.sourcePort, 2);
    std::memcpy(udp + 2, &kFlow.targetPort, 2);
    PutBig16(udp + 4, static_cast<uint32_t>(8 + payload));
    for (size_t i = 0; i < payload; ++i) udp[8 + i] = static_cast<uint8_t>(i * 7 + 3);
    uint32_t pseudo = 0;
    // The UDP checksum also covers both addresses, the protocol number and the UDP length, though
    // these words are not sent again.
    for (int i = 12; i < 20; i += 2) pseudo += uint32_t{p[i]} << 8 | p[i + 1];
    pseudo += 17 + 8 + payload;
    uint16_t sum = Checksum(udp, 8 + payload, pseudo);
    // A computed 0 goes out as 0xFFFF, because 0 in this field means that the sender made no
    // checksum.
    PutBig16(udp + 6, sum ? sum : 0xFFFF);
    return p;
}

// The IPv4 header's checksum made right again after a change.
void Reseal(Bytes& p) {
    const size_t header = size_t{p[0] & 0x0Fu} * 4;
    p[10] = p[11] = 0;
    PutBig16(&p[10], Checksum(p.data(), header));
}

struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    IpDatagramKind kind;
    // With kUnchecked a wrong UDP checksum is enough for kForeign. The cases that bend the UDP
    // length therefore use kChecked, so that the length itself has to be what is refused.
    ChecksumState checksum = ChecksumState::kUnchecked;
};

TEST(IpDatagram, TakesWhatTheSystemsUdpReceiveWouldAndNothingElse) {
    const Case cases[] = {
        {"plain", [](Bytes&) {}, IpDatagramKind::kDatagram},
        {"no UDP checksum", [](Bytes& p) { p[26] = p[27] = 0; }, IpDatagramKind::kDatagram},
        {"Ethernet padding behind it", [](Bytes& p) { p.resize(p.size() + 6, 0); },
         IpDatagramKind::kDatagram},
        {"payload changed on the way", [](Bytes& p) { p[40] ^= 1; }, IpDatagramKind::kForeign},
        {"payload changed, the adapter checked it", [](Bytes& p) { p[40] ^= 1; },
         IpDatagramKind::kDatagram, ChecksumState::kChecked},
        {"header checksum wrong", [](Bytes& p) { p[10] ^= 0x40; }, IpDatagramKind::kForeign},
        {"not IPv4",
         [](Bytes& p) {
             p[0] = 0x65;
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"header shorter than 20",
         [](Bytes& p) {
             // Four words, 16 bytes. Reseal reads the same nibble and sums just those 16, so the
             // checksum fits the length claimed.
             p[0] = 0x44;
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"total length beyond what came",
         [](Bytes& p) {
             // Claims 129 bytes where 128 came.
             PutBig16(&p[2], static_cast<uint32_t>(p.size() + 1));
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"cut short", [](Bytes& p) { p.resize(p.size() - 1); }, IpDatagramKind::kForeign},
        {"not UDP",
         [](Bytes& p) {
             p[9] = 6;
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"another sender",
         [](Bytes& p) {
             p[15] ^= 1;
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"another target",
         [](Bytes& p) {
             p[19] ^= 1;
             Reseal(p);
         },
         IpDatagramKind::kForeign},
        {"another source port", [](Bytes& p) { p[21] ^= 1; }, IpDatagramKind::kForeign},
        {"another target port", [](Bytes& p) { p[23] ^= 1; }, IpDatagramKind::kForeign},
        {"UDP length below its header", [](Bytes& p) { PutBig16(&p[24], 7); },
         IpDatagramKind::kForeign, ChecksumState::kChecked},
        {"UDP length beyond the packet", [](Bytes& p) { PutBig16(&p[24], 8 + 101); },
         IpDatagramKind::kForeign, ChecksumState::kChecked},
        {"a later fragment",
         [](Bytes& p) {
             // The offset counts units of 8 bytes: 185 stands for byte 1480, so no UDP header is
             // at hand to read.
             PutBig16(&p[6], 185);
             Reseal(p);
         },
         IpDatagramKind::kForeign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes p = Packet(100);
        c.change(p);
        const IpDatagram d = ReadIpDatagram(p.data(), p.size(), kFlow, c.checksum);
        EXPECT_EQ(d.kind, c.kind);
        if (c.kind == IpDatagramKind::kDatagram) {
            // The data is a pointer into `p`, not a copy, so the packet has to outlive the result.
            EXPECT_EQ(d.data, p.data() + 28);
            EXPECT_EQ(d.length, 100u);
        }
    }
}

TEST(IpDatagram, TheUdpLengthBoundsTheDatagramAndOptionsMoveIt) {
    Bytes p = Packet(100, 2);
    IpDatagram d = ReadIpDatagram(p.data(), p.size(), kFlow, ChecksumState::kUnchecked);
    ASSERT_EQ(d.kind, IpDatagramKind::kDatagram);
    EXPECT_EQ(d.data, p.data() + 36) << "behind 8 bytes of IPv4 options";
    EXPECT_EQ(d.length, 100u);

    p = Packet(0);
    d = ReadIpDatagram(p.data(), p.size(), kFlow, ChecksumState::kUnchecked);
    EXPECT_EQ(d.kind, IpDatagramKind::kDatagram) << "an empty datagram is one";
    EXPECT_EQ(d.length, 0u);

    p = Packet(100);
    PutBig16(&p[24], 8 + 60);  // the system keeps the first 60 bytes
    d = ReadIpDatagram(p.data(), p.size(), kFlow, ChecksumState::kChecked);
    ASSERT_EQ(d.kind, IpDatagramKind::kDatagram);
    EXPECT_EQ(d.length, 60u);
}

TEST(IpDatagram, AFirstFragmentTellsTheWholeDatagramsSize) {
    // 9000 bytes of datagram, of which the first piece carries 1472.
    Bytes p = Packet(1472);
    PutBig16(&p[6], 0x2000);  // more fragments, offset 0
    // The UDP length speaks for the whole datagram, 9008 bytes, while this packet has 1500. Its
    // UDP checksum cannot be verified from one piece, and the expected kind shows that it is not
    // held against it.
    PutBig16(&p[24], 8 + 9000);
    Reseal(p);
    const IpDatagram d = ReadIpDatagram(p.data(), p.size(), kFlow, ChecksumState::kUnchecked);
    EXPECT_EQ(d.kind, IpDatagramKind::kFirstFragment);
    EXPECT_EQ(d.length, 9000u);
    EXPECT_EQ(d.data, nullptr) << "the datagram itself is not here";

    // The ports lie outside the IPv4 header, so its checksum still fits without Reseal.
    p[23] ^= 1;  // of another flow
    EXPECT_EQ(ReadIpDatagram(p.data(), p.size(), kFlow, ChecksumState::kUnchecked).kind,
              IpDatagramKind::kForeign);
}

TEST(IpDatagram, NothingShorterThanAHeaderIsRead) {
    const Bytes p = Packet(100);
    // 19 is one byte short of an IPv4 header, 27 one short of the IPv4 and UDP headers together.
    for (size_t n : {0, 1, 19, 27})
        EXPECT_EQ(ReadIpDatagram(p.data(), n, kFlow, ChecksumState::kChecked).kind,
                  IpDatagramKind::kForeign)
            << n << " bytes";
}

}  // namespace
}  // namespace vandrel
