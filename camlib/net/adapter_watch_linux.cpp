/*
 * Listens to the kernel's routing messages and reduces them to a number: how many of them touch an
 * Ethernet link or an IPv4 address. OpenRouteWatch supplies the socket, DrainRouteWatch empties
 * it, and CountAdapterChanges parses each buffer it reads. No state is kept between calls, and the
 * count does not say which adapter changed.
 */
#include "net/adapter_watch.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>
#include <sys/socket.h>

#include <cstring>

namespace vandrel {

UdpSocket OpenRouteWatch() {
    UdpSocket sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!sock.valid()) return sock;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;  // 0x11
    // Binding is what joins the groups; without it the socket would get no notifications. The port
    // id left at zero lets the kernel assign one.
    if (::bind(sock.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return UdpSocket();
    return sock;
}

unsigned CountAdapterChanges(const uint8_t* buffer, size_t length) {
    unsigned count = 0;
    size_t pos = 0;
    // The subtraction cannot wrap, since pos never exceeds length when the loop comes round.
    while (length - pos >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, buffer + pos, sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > length - pos) break;
        if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_type == NLMSG_DONE) break;
        const uint8_t* payload = buffer + pos + NLMSG_HDRLEN;
        // Cannot underflow: the check above refused lengths smaller than the header.
        const size_t payloadLength = header.nlmsg_len - NLMSG_HDRLEN;
        if ((header.nlmsg_type == RTM_NEWLINK || header.nlmsg_type == RTM_DELLINK) &&
            payloadLength >= sizeof(ifinfomsg)) {
            ifinfomsg link;
            std::memcpy(&link, payload, sizeof link);
            count += link.ifi_type == ARPHRD_ETHER;
        } else if ((header.nlmsg_type == RTM_NEWADDR || header.nlmsg_type == RTM_DELADDR) &&
                   payloadLength >= sizeof(ifaddrmsg)) {
            ifaddrmsg address;
            std::memcpy(&address, payload, sizeof address);
            count += address.ifa_family == AF_INET;
        }
        // Messages start on 4-byte boundaries. A final message of 33 bytes moves pos to 36, past a
        // 33-byte buffer, and the next test ends the walk.
        pos += NLMSG_ALIGN(header.nlmsg_len);
        if (pos > length) break;
    }
    return count;
}

unsigned DrainRouteWatch(int fd) {
    alignas(nlmsghdr) uint8_t buffer[8192];
    unsigned count = 0;
    for (;;) {
        const long n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // An empty queue and a failed read both end the loop, and the changes counted so far are
        // still returned.
        if (n <= 0) break;
        count += CountAdapterChanges(buffer, static_cast<size_t>(n));
    }
    return count;
}

}  // namespace vandrel
