#pragma once
// The UDP datagram inside an IPv4 packet as a receive ring captured it: the
// checks the system's UDP receive would make (header sizes and lengths, the
// flow of one stream, the checksum when the adapter has not checked it), and
// what a fragment of a larger datagram says about it.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// One stream's flow, numbers in network order as on the wire.
struct UdpFlow {
    uint32_t sourceAddress = 0;
    uint32_t targetAddress = 0;
    uint16_t sourcePort = 0;
    uint16_t targetPort = 0;
};

enum class IpDatagramKind : uint8_t {
    kDatagram,       // a whole datagram of the flow: `data`, `length`
    kFirstFragment,  // the first piece of a larger one of the flow: `length` its whole size
    kForeign,        // a later piece, malformed, cut short, not of the flow, a bad checksum
};

struct IpDatagram {
    IpDatagramKind kind = IpDatagramKind::kForeign;
    const uint8_t* data = nullptr;  // the UDP payload
    uint32_t length = 0;            // the UDP payload's bytes
};

// How far the adapter checked the packet.
enum class ChecksumState : uint8_t {
    kUnchecked,  // the UDP checksum is checked here (when the sender set one)
    kChecked,    // the adapter found it good, or the packet never left this host
};

// `packet` holds `captured` bytes from the IPv4 header on.
IpDatagram ReadIpDatagram(const uint8_t* packet, size_t captured, const UdpFlow& flow,
                          ChecksumState checksum);

}  // namespace vandrel
