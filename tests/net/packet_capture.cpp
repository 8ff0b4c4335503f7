/*
 * Reads IPv4 packets from a packet socket on loopback and turns the UDP ones into addresses and
 * payload. The constructor opens and binds the socket, and from then on the kernel queues packets,
 * so a capture is made before the traffic it should see; Take then drains the queue until it has
 * enough or time is up.
 */
#include "tests/net/packet_capture.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace nettest {

PacketCapture::PacketCapture(uint16_t port) : port_(port) {
    // SOCK_DGRAM strips the link header, so a frame starts with its IPv4 header. Opening such a
    // socket takes the CAP_NET_RAW capability; without it ok() is false.
    socket_ = vandrel::UdpSocket(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP)));
    if (!socket_.valid()) return;
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_IP);
    link.sll_ifindex = static_cast<int>(if_nametoindex("lo"));
    if (::bind(socket_.fd(), reinterpret_cast<sockaddr*>(&link), sizeof link) != 0) socket_.Close();
}

std::vector<CapturedDatagram> PacketCapture::Take(size_t count, int ms) {
    std::vector<CapturedDatagram> captured;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    uint8_t frame[65536];
    while (captured.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{socket_.fd(), POLLIN, 0};
        // Short waits let the loop look at the deadline again when nothing arrives.
        if (::poll(&p, 1, 10) != 1) continue;
        sockaddr_ll link{};
        socklen_t linkLength = sizeof link;
        const long n = ::recvfrom(socket_.fd(), frame, sizeof frame, 0,
                                  reinterpret_cast<sockaddr*>(&link), &linkLength);
        // Loopback shows every packet twice (out and in); keep the incoming one.
        if (n < static_cast<long>(sizeof(iphdr)) || link.sll_pkttype == PACKET_OUTGOING) continue;
        iphdr ip;
        std::memcpy(&ip, frame, sizeof ip);
        const size_t ipLength = size_t{ip.ihl} * 4;
        if (ip.protocol != IPPROTO_UDP || static_cast<size_t>(n) < ipLength + sizeof(udphdr))
            continue;
        udphdr udp;
        std::memcpy(&udp, frame + ipLength, sizeof udp);
        if (port_ && ntohs(udp.source) != port_ && ntohs(udp.dest) != port_) continue;
        CapturedDatagram d;
        d.from = vandrel::SockAddrOf(ip.saddr, ntohs(udp.source));
        d.to = vandrel::SockAddrOf(ip.daddr, ntohs(udp.dest));
        const size_t udpLength = ntohs(udp.len);
        // A UDP length below 8 gives an empty payload instead of wrapping around; 108 gives 100.
        const size_t payload = udpLength >= sizeof udp ? udpLength - sizeof udp : 0;
        const uint8_t* start = frame + ipLength + sizeof udp;
        // Bounded by the bytes received too, so the copy stays inside what this packet brought.
        d.payload.assign(start, start + std::min<size_t>(payload, static_cast<size_t>(n) -
                                                                      ipLength - sizeof udp));
        captured.push_back(std::move(d));
    }
    return captured;
}

}  // namespace nettest
