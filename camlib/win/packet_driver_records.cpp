/*
 * Works out the memory and the bytes that the packet driver is given for one stream. The pool's
 * shape comes first, because the same shape then steers the walk that fills in the buffers'
 * pointers and is copied into the bind record. Nothing here keeps state or allocates: the small
 * writers put bytes at the address they are given and leave room and zeroing to their callers.
 */
#include "win/packet_driver_records.h"

#include <cstring>

namespace vandrel::win {
namespace {

constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint8_t kIpv4Ttl = 64;
constexpr uint8_t kProtocolUdp = 17;
// The host's stream request: 30 bytes of UDP payload.
constexpr uint16_t kRequestUdpLength = 8 + 30;
// Counts the IPv4 header but not the Ethernet one: 20 + 38 = 58.
constexpr uint16_t kRequestIpLength = 20 + kRequestUdpLength;

void PutBig16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void PutBig32(uint8_t* at, uint32_t value) {
    PutBig16(at, static_cast<uint16_t>(value >> 16));
    PutBig16(at + 2, static_cast<uint16_t>(value));
}

// Copied with memcpy because a buffer size such as 1564 is no multiple of eight, which leaves
// later buffers unaligned for a pointer store.
void PutPointer(uint8_t* at, const void* pointer) {
    std::memcpy(at, &pointer, sizeof pointer);
}

void PutEthernet(uint8_t* at, const MacAddress& destination, const MacAddress& source) {
    std::memcpy(at, destination.data(), 6);
    std::memcpy(at + 6, source.data(), 6);
    PutBig16(at + 12, kEtherTypeIpv4);
}

// Needs 20 zeroed bytes, since the fields not written here must go out as zero.
void PutRequestIpv4(uint8_t* at, uint32_t source) {
    at[0] = 0x45;
    PutBig16(at + 2, kRequestIpLength);
    at[8] = kIpv4Ttl;
    at[9] = kProtocolUdp;
    PutBig32(at + 12, source);
    PutBig32(at + 16, 0xFFFFFFFFu);
    // Has to come last: it sums the finished header while bytes 10 and 11 are still zero.
    PutBig16(at + 10, Ipv4Checksum(at, 20));
}

// Bytes 6 and 7 stay zero, which over IPv4 means that the datagram carries no UDP checksum.
void PutRequestUdp(uint8_t* at, uint16_t source, uint16_t destination) {
    PutBig16(at, source);
    PutBig16(at + 2, destination);
    PutBig16(at + 4, kRequestUdpLength);
}

}  // namespace

std::optional<PoolShape> ShapePool(const StreamGeometry& g) {
    // The zero test also protects the division by payload below.
    if (g.payload == 0 || g.largestDatagram > kLargestUdpPayload || g.payload > g.largestDatagram)
        return std::nullopt;
    const uint64_t formula = uint64_t{g.eightBit ? 1u : 2u} * g.width * g.height + g.extra;
    const uint64_t bytes = formula > g.leastFrameBytes ? formula : g.leastFrameBytes;
    // Rounding down after adding 35 still leaves at least four buffers above the quotient. For
    // 1920 x 1080 at one byte, no extra and a payload of 1440, 2073600 / 1440 = 1440, and 1475
    // rounds down to 1472.
    const uint64_t maxnum = (bytes / g.payload + 35) / 32 * 32;
    const uint64_t bufferSize = uint64_t{g.largestDatagram} + kPacketBufferSlack;
    const uint64_t poolBytes = kFrameBaskets * maxnum * bufferSize;
    // Must precede the casts, which would silently keep only the low 32 bits.
    if (poolBytes > UINT32_MAX) return std::nullopt;
    return PoolShape{static_cast<uint32_t>(maxnum), static_cast<uint32_t>(bufferSize),
                     static_cast<uint32_t>(poolBytes)};
}

void PreparePacketBuffers(uint8_t* pool, const PoolShape& shape, bool headerOffsetFlag,
                          uint32_t headerLength) {
    const size_t buffers = size_t{kFrameBaskets} * shape.maxnum;
    for (size_t i = 0; i < buffers; ++i) {
        uint8_t* buffer = pool + i * shape.bufferSize;
        PutPointer(buffer + kPacketStreamHeader,
                   buffer + kPacketDatagram + (headerOffsetFlag ? 2 : 0));
        PutPointer(buffer + kPacketPayload, buffer + kPacketDatagram + headerLength);
    }
}

// Adds big-endian 16-bit words, folds the carries back in until none is left and inverts the
// result. The words 0xFFFF and 0x0002 add up to 0x10001, fold to 0x0002 and give 0xFFFD.
uint16_t Ipv4Checksum(const uint8_t* header, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t{header[i]} << 8 | header[i + 1];
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (length % 2) sum += uint32_t{header[length - 1]} << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

BindRecord MakeBindRecord(const BindInputs& in) {
    // The zeroing matters beyond the padding: the header writers below rely on it.
    BindRecord r{};
    r.maxnum = in.shape.maxnum;
    r.headerOffsetFlag = in.headerOffsetFlag ? 1 : 0;
    r.headerLength = in.headerLength;
    r.payload = in.payload;
    r.largestDatagram = in.largestDatagram;
    r.bufferSize = in.shape.bufferSize;
    r.waitPercent = in.waitPercent;
    r.session = in.session;
    r.pool = in.pool;
    PutEthernet(r.inbound, in.hostMac, in.cameraMac);
    PutBig32(r.cameraIp, in.cameraIp);
    PutBig32(r.hostIp, in.hostIp);
    PutBig16(r.cameraPort, in.cameraPort);
    PutBig16(r.hostPort, in.hostPort);
    const MacAddress broadcast{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    PutEthernet(r.outbound, broadcast, in.hostMac);
    PutRequestIpv4(r.outbound + 14, in.hostIp);
    // 14 + 20 puts the UDP header at 34, and its 8 bytes end exactly at outbound's 42.
    PutRequestUdp(r.outbound + 34, in.hostPort, in.cameraPort);
    r.event = in.event;
    return r;
}

}  // namespace vandrel::win
