#pragma once
// Captures UDP datagrams as they cross loopback, with their addresses and
// their length on the wire, so tests can assert packet layouts the sockets
// above would hide (padding, broadcast targets, source ports).
#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "net/udp_socket.h"

namespace nettest {

struct CapturedDatagram {
    sockaddr_in from{};
    sockaddr_in to{};
    std::vector<uint8_t> payload;
};

class PacketCapture {
  public:
    // Listens on "lo" for UDP to or from `port` (0: any port).
    explicit PacketCapture(uint16_t port);
    bool ok() const { return socket_.valid(); }
    // Datagrams captured within `ms`, at most `count`.
    std::vector<CapturedDatagram> Take(size_t count, int ms);

  private:
    vandrel::UdpSocket socket_;
    uint16_t port_;
};

}  // namespace nettest
