/*
 * Wraps the socket calls in an owning UdpSocket and adds logging, padding and address conversion.
 * The makers return an invalid socket on failure, and the half-made one is closed by its
 * destructor on the way out. The send and option helpers take a bare descriptor and leave
 * ownership with the caller. A loopback socket connected to itself serves as a wake signal, raised
 * by SendWakeByte and cleared by DrainSocket. Addresses stay in network order inside sockaddr_in.
 */
#include "net/udp_socket.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "net/socket_calls.h"

namespace vandrel {

namespace sc = socket_calls;

namespace {

// Strict dotted decimal, four parts of 0..255 without leading zeros (as
// inet_pton reads IPv4), into network order.
bool ParseDotted(const char* text, uint32_t& networkOrder) {
    uint8_t bytes[4];
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return false;
        if (*p < '0' || *p > '9') return false;
        // A lone "0" passes, while "01" is refused.
        if (*p == '0' && p[1] >= '0' && p[1] <= '9') return false;
        unsigned value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Three digits at most keep value below 1000, so a long run of digits cannot overflow
            // it.
            if (++digits > 3) return false;
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (value > 255) return false;
        bytes[part] = static_cast<uint8_t>(value);
    }
    if (*p != 0) return false;
    // The bytes are already in the order of the text, which is network order on any host, so no
    // swap is needed.
    std::memcpy(&networkOrder, bytes, sizeof bytes);
    return true;
}

}  // namespace

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test a self-move would close the descriptor and leave the object invalid.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void UdpSocket::Close() {
    sc::Close(fd_);
    // Forgetting the number keeps the destructor from closing it again, when it may already belong
    // to another socket.
    fd_ = -1;
}

int UdpSocket::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

UdpSocket NewUdpSocket(bool broadcast) {
    UdpSocket sock(sc::OpenUdp());
    if (!sock.valid()) return sock;
    if (broadcast && socksetopt(sock.fd(), SocketOption::kBroadcast, 1) != 0) return UdpSocket();
    return sock;
}

UdpSocket socknew(const sockaddr_in& address, bool broadcast) {
    UdpSocket sock = NewUdpSocket(broadcast);
    if (!sock.valid()) return sock;
    if (sc::Bind(sock.fd(), address) != 0) {
        // The error is read before the return, as closing the socket on the way out could
        // overwrite it.
        VLOG_ERROR("%s: errno = %u", "socknew", static_cast<unsigned>(sc::LastError()));
        return UdpSocket();
    }
    return sock;
}

int sockconn(int fd, const sockaddr_in& address) {
    const int r = sc::Connect(fd, address);
    if (r != 0) VLOG_ERROR("%s: errno = %u", "sockconn", static_cast<unsigned>(sc::LastError()));
    return r;
}

long socksend(int fd, const void* data, size_t length) {
    long r;
    // The result for short data is that of sending the 30 padded bytes, not of `length`. Empty
    // data skips the copy, so a null pointer is fine with length 0.
    if (length < kMinDatagram) {
        unsigned char padded[kMinDatagram] = {};
        if (length) std::memcpy(padded, data, length);
        r = sc::Send(fd, padded, kMinDatagram);
    } else {
        r = sc::Send(fd, data, length);
    }
    if (r <= 0)
        VLOG_ERROR("%s: errno = %u, len = %u", "socksend", static_cast<unsigned>(sc::LastError()),
                   static_cast<unsigned>(length));
    return r;
}

long socksendto(int fd, const void* data, size_t length, const sockaddr_in& target) {
    const long r = sc::SendTo(fd, data, length, target);
    if (r < 1)
        VLOG_ERROR("%s: errno = %u, len = %u", "socksendto", static_cast<unsigned>(sc::LastError()),
                   static_cast<unsigned>(length));
    return r;
}

int socksetopt(int fd, SocketOption option, int value) {
    const int r = sc::SetOption(fd, option, value);
    if (r != 0) VLOG_ERROR("%s: errno = %u", "socksetopt", static_cast<unsigned>(sc::LastError()));
    return r;
}

UdpSocket MakeLoopbackSocket() {
    UdpSocket sock = NewUdpSocket(false);
    if (!sock.valid()) return sock;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The order matters: binding to port 0 lets the system pick a port, LocalAddress writes that
    // port into self, and only then can the socket connect to itself.
    if (sc::Bind(sock.fd(), self) != 0 || sc::LocalAddress(sock.fd(), self) != 0 ||
        sc::Connect(sock.fd(), self) != 0)
        return UdpSocket();
    return sock;
}

void SendWakeByte(int fd) {
    if (fd < 0) return;
    // Sent directly rather than through socksend, which would pad it to 30 bytes and log a
    // failure.
    const char wake = 't';
    (void)sc::Send(fd, &wake, 1);
}

void DrainSocket(int fd) {
    char bytes[64];
    // Relies on the socket being non-blocking: once nothing waits, the receive fails and ends the
    // loop, where a blocking socket would hang.
    while (sc::Receive(fd, bytes, sizeof bytes) > 0) {
    }
}

sockaddr_in MakeSockAddr(const char* text, uint16_t port) {
    sockaddr_in address{};
    uint32_t parsed = 0;
    // On failure the address is returned all zero, so callers can test sin_family against AF_INET.
    if (!text || !ParseDotted(text, parsed) || parsed == INADDR_NONE) return address;
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = parsed;
    return address;
}

uint32_t AddrToHostOrder(const char* text) {
    const sockaddr_in address = MakeSockAddr(text, 0);
    return address.sin_family == AF_INET ? ntohl(address.sin_addr.s_addr) : 0;
}

std::string DottedAddress(const sockaddr_in& address) {
    uint8_t b[4];
    std::memcpy(b, &address.sin_addr.s_addr, sizeof b);
    // Fits the longest address, 15 characters, and the terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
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
    // Only the port is converted; the address must already be in network order.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkOrderAddress;
    return address;
}

}  // namespace vandrel
