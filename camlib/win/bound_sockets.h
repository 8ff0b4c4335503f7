#pragma once
// IPv4 UDP sockets through the socket layer's entries bound by name: the
// calls the network engine's discovery and stream paths make, with the
// system's socket handle kept opaque and every socket closed by its owner.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "win/socket_layer.h"

namespace vandrel::win {

using SocketHandle = uintptr_t;
constexpr SocketHandle kInvalidSocket = ~SocketHandle{0};

// The socket library's words the engine uses.
constexpr int kSocketError = -1;
constexpr int kSolSocket = 0xFFFF;
constexpr int kSoBroadcast = 0x0020;
constexpr int kSoReuseAddress = 0x0004;
constexpr int kSoSendBuffer = 0x1001;
constexpr int kSoReceiveBuffer = 0x1002;
constexpr LONG kFionbio = static_cast<LONG>(0x8004667Eu);
constexpr int kWsaInterrupted = 10004;
constexpr int kWsaWouldBlock = 10035;
constexpr int kWsaMessageSize = 10040;
constexpr int kWsaConnectionReset = 10054;

// The socket library's set of sockets for select, in its memory layout.
constexpr size_t kSelectSetSize = 64;
struct SelectSet {
    uint32_t count;
    SocketHandle sockets[kSelectSetSize];
};

// An IPv4 address (a<<24 | b<<16 | c<<8 | d) and port, in host order.
struct Ipv4Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

// The system's IPv4 socket address, in its memory layout.
struct SocketAddressV4 {
    uint16_t family;
    uint8_t port[2];     // network order
    uint8_t address[4];  // network order
    uint8_t zero[8];
};
static_assert(sizeof(SocketAddressV4) == 16);

SocketAddressV4 ToSocketAddress(const Ipv4Endpoint& endpoint);
Ipv4Endpoint FromSocketAddress(const SocketAddressV4& address);

class BoundSockets {
  public:
    // The layer must be bound (SocketLayer::Bound) before any call.
    explicit BoundSockets(const SocketLayer& layer) : layer_(layer) {}

    // A non-blocking UDP socket, kInvalidSocket on failure.
    SocketHandle OpenUdp();
    int SetOption(SocketHandle socket, int name, int value);
    int GetOption(SocketHandle socket, int name, int& value);
    int Bind(SocketHandle socket, const Ipv4Endpoint& local);
    int Connect(SocketHandle socket, const Ipv4Endpoint& remote);
    std::optional<Ipv4Endpoint> LocalAddress(SocketHandle socket);
    // Bytes sent or received, or kSocketError.
    long Send(SocketHandle socket, const void* data, size_t length);
    long SendTo(SocketHandle socket, const void* data, size_t length, const Ipv4Endpoint& to);
    long Receive(SocketHandle socket, void* data, size_t length);
    long ReceiveFrom(SocketHandle socket, void* data, size_t length, Ipv4Endpoint* from);
    // Waits up to `timeoutMs` until one of `sockets` (at most kSelectSetSize)
    // can be read: how many can, their `readable` entries 1; 0 at the
    // time-out, kSocketError on failure.
    int WaitReadable(const SocketHandle* sockets, uint8_t* readable, size_t count, int timeoutMs);
    void Close(SocketHandle socket);

  private:
    const SocketLayer& layer_;
};

// One socket's owner.
class BoundSocket {
  public:
    BoundSocket(BoundSockets& sockets, SocketHandle socket) : sockets_(sockets), socket_(socket) {}
    ~BoundSocket() {
        if (valid()) sockets_.Close(socket_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    SocketHandle get() const { return socket_; }
    bool valid() const { return socket_ != kInvalidSocket; }

  private:
    BoundSockets& sockets_;
    SocketHandle socket_;
};

}  // namespace vandrel::win
