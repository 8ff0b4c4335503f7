#pragma once
// IPv4 UDP sockets of the network engine. Every socket is non-blocking and
// owned by one UdpSocket, which closes it when it goes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ipv4_address.h"
#include "net/socket_calls.h"

namespace vandrel {

using socket_calls::SocketOption;

class UdpSocket {
  public:
    UdpSocket() = default;
    explicit UdpSocket(int fd) : fd_(fd) {}
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept : fd_(other.Release()) {}
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    ~UdpSocket() { Close(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Close();
    int Release();

  private:
    int fd_ = -1;
};

// Every datagram sent through a connected socket is at least this long.
constexpr size_t kMinDatagram = 30;

// A new socket, with SO_BROADCAST when asked; invalid when that fails.
UdpSocket NewUdpSocket(bool broadcast);
// NewUdpSocket, then bound to `address`; invalid (logged) when the bind fails.
UdpSocket socknew(const sockaddr_in& address, bool broadcast);
// Connects; the connect result (0 or -1), a failure logged.
int sockconn(int fd, const sockaddr_in& address);
// Sends on a connected socket; shorter data goes out zero-padded to 30 bytes.
long socksend(int fd, const void* data, size_t length);
// Sends a datagram to `target`; a result below 1 is logged.
long socksendto(int fd, const void* data, size_t length, const sockaddr_in& target);
// A socket-level option; failure logged.
int socksetopt(int fd, SocketOption option, int value);
// A socket bound to 127.0.0.1 and connected to itself: one byte sent on it
// wakes whoever waits on it.
UdpSocket MakeLoopbackSocket();

// Sends the one wake byte "t"; drains all waiting bytes.
void SendWakeByte(int fd);
void DrainSocket(int fd);

// IPv4 address of a dotted text; family and port 0 when the text is not an
// address (255.255.255.255 counts as none).
sockaddr_in MakeSockAddr(const char* text, uint16_t port);
// a.b.c.d as a<<24 | b<<16 | c<<8 | d; 0 when the text is not an address.
uint32_t AddrToHostOrder(const char* text);
// "%s:%hu" of the dotted address and port.
std::string FormatHostPort(const sockaddr_in& address);
// The dotted address alone.
std::string DottedAddress(const sockaddr_in& address);
// An IPv4 address of a network-order value and a port.
sockaddr_in SockAddrOf(uint32_t networkOrderAddress, uint16_t port);

}  // namespace vandrel
