#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/log.h"

namespace vandrel {

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int UdpSocket::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

UdpSocket NewUdpSocket(bool broadcast) {
    UdpSocket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!sock.valid()) return sock;
    if (broadcast && socksetopt(sock.fd(), SO_BROADCAST, 1) != 0) return UdpSocket();
    const int flags = ::fcntl(sock.fd(), F_GETFL, 0);
    ::fcntl(sock.fd(), F_SETFL, flags | O_NONBLOCK);
    return sock;
}

UdpSocket socknew(const sockaddr_in& address, bool broadcast) {
    UdpSocket sock = NewUdpSocket(broadcast);
    if (!sock.valid()) return sock;
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        VLOG_ERROR("%s: errno = %u", "socknew", static_cast<unsigned>(errno));
        return UdpSocket();
    }
    return sock;
}

int sockconn(int fd, const sockaddr_in& address) {
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (r != 0) VLOG_ERROR("%s: errno = %u", "sockconn", static_cast<unsigned>(errno));
    return r;
}

long socksend(int fd, const void* data, size_t length) {
    long r;
    if (length < kMinDatagram) {
        unsigned char padded[kMinDatagram] = {};
        if (length) std::memcpy(padded, data, length);
        r = ::send(fd, padded, kMinDatagram, MSG_NOSIGNAL);
    } else {
        r = ::send(fd, data, length, MSG_NOSIGNAL);
    }
    if (r <= 0)
        VLOG_ERROR("%s: errno = %u, len = %u", "socksend", static_cast<unsigned>(errno),
                   static_cast<unsigned>(length));
    return r;
}

long socksendto(int fd, const void* data, size_t length, const sockaddr_in& target) {
    const long r = ::sendto(fd, data, length, MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (r < 1)
        VLOG_ERROR("%s: errno = %u, len = %u", "socksendto", static_cast<unsigned>(errno),
                   static_cast<unsigned>(length));
    return r;
}

int socksetopt(int fd, int option, int value) {
    const int r = ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
    if (r != 0) VLOG_ERROR("%s: errno = %u", "socksetopt", static_cast<unsigned>(errno));
    return r;
}

UdpSocket MakeLoopbackSocket() {
    UdpSocket sock = NewUdpSocket(false);
    if (!sock.valid()) return sock;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof self;
    if (::bind(sock.fd(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(sock.fd(), reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(sock.fd(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0)
        return UdpSocket();
    return sock;
}

void SendWakeByte(int fd) {
    if (fd < 0) return;
    const char wake = 't';
    (void)::send(fd, &wake, 1, MSG_NOSIGNAL);
}

void DrainSocket(int fd) {
    char bytes[64];
    while (::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
}

sockaddr_in MakeSockAddr(const char* text, uint16_t port) {
    sockaddr_in address{};
    in_addr parsed{};
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1 || parsed.s_addr == INADDR_NONE)
        return address;
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = parsed;
    return address;
}

uint32_t AddrToHostOrder(const char* text) {
    const sockaddr_in address = MakeSockAddr(text, 0);
    return address.sin_family == AF_INET ? ntohl(address.sin_addr.s_addr) : 0;
}

std::string DottedAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

std::string FormatHostPort(const sockaddr_in& address) {
    char text[32];
    std::snprintf(text, sizeof text, "%s:%hu", DottedAddress(address).c_str(),
                  static_cast<unsigned short>(ntohs(address.sin_port)));
    return text;
}

sockaddr_in SockAddrOf(uint32_t networkOrderAddress, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkOrderAddress;
    return address;
}

}  // namespace vandrel
