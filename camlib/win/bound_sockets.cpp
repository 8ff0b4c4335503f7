/*
 * Makes IPv4 UDP calls through entries fetched from the socket layer, each cast to its signature
 * where it is called. Callers work with host-order endpoints; these become network-order addresses
 * just before bind, connect or send, and are turned back after a receive or a name query. The
 * class holds only a reference to the layer, which must therefore outlive it. Failures come back
 * as plain results, and no error code is fetched here.
 */
#include "win/bound_sockets.h"

#include <climits>

namespace vandrel::win {
namespace {

constexpr int kFamilyInet = 2;
constexpr int kSocketDatagram = 2;
constexpr int kProtocolUdp = 17;

using SocketFn = SocketHandle(VANDREL_WINAPI*)(int family, int type, int protocol);
using CloseFn = int(VANDREL_WINAPI*)(SocketHandle socket);
using AddressFn = int(VANDREL_WINAPI*)(SocketHandle socket, const void* address, int length);
using NameFn = int(VANDREL_WINAPI*)(SocketHandle socket, void* address, int* length);
using SendFn = int(VANDREL_WINAPI*)(SocketHandle socket, const char* data, int length, int flags);
using SendToFn = int(VANDREL_WINAPI*)(SocketHandle socket, const char* data, int length, int flags,
                                      const void* to, int toLength);
using RecvFromFn = int(VANDREL_WINAPI*)(SocketHandle socket, char* data, int length, int flags,
                                        void* from, int* fromLength);
using IoctlFn = int(VANDREL_WINAPI*)(SocketHandle socket, LONG command, ULONG* argument);
using SetOptFn = int(VANDREL_WINAPI*)(SocketHandle socket, int level, int name, const char* value,
                                      int length);
using GetOptFn = int(VANDREL_WINAPI*)(SocketHandle socket, int level, int name, char* value,
                                      int* length);
using RecvFn = int(VANDREL_WINAPI*)(SocketHandle socket, char* data, int length, int flags);
// The time-out of select: seconds and microseconds, 32 bits each.
struct SelectTimeout {
    LONG seconds;
    LONG microseconds;
};
using SelectFn = int(VANDREL_WINAPI*)(int ignored, SelectSet* read, SelectSet* write,
                                      SelectSet* except, const SelectTimeout* timeout);

// The library takes lengths as int, so a larger size is cut to INT_MAX instead of turning
// negative. Such a call covers only the first INT_MAX bytes.
int Length(size_t length) {
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

}  // namespace

// Shifting the bytes out gives network order whatever the host's own order: port 5000 (0x1388) is
// stored as 0x13, 0x88, and address 0xC0A80105 as 192, 168, 1, 5.
SocketAddressV4 ToSocketAddress(const Ipv4Endpoint& e) {
    SocketAddressV4 a{};
    a.family = kFamilyInet;
    a.port[0] = static_cast<uint8_t>(e.port >> 8);
    a.port[1] = static_cast<uint8_t>(e.port);
    for (int i = 0; i < 4; ++i) a.address[i] = static_cast<uint8_t>(e.address >> (24 - 8 * i));
    return a;
}

// The inverse of ToSocketAddress. The family is not looked at, so a caller that cares checks it
// first, as LocalAddress does.
Ipv4Endpoint FromSocketAddress(const SocketAddressV4& a) {
    Ipv4Endpoint e;
    e.port = static_cast<uint16_t>(a.port[0] << 8 | a.port[1]);
    for (int i = 0; i < 4; ++i) e.address = e.address << 8 | a.address[i];
    return e;
}

SocketHandle BoundSockets::OpenUdp() {
    const SocketHandle s =
        layer_.Get<SocketFn>(kSocketOpen)(kFamilyInet, kSocketDatagram, kProtocolUdp);
    if (s == kInvalidSocket) return s;
    ULONG nonBlocking = 1;
    if (layer_.Get<IoctlFn>(kIoctlSocket)(s, kFionbio, &nonBlocking) != 0) {
        // A socket that cannot be made non-blocking is closed here, so no handle leaks and callers
        // do not get one that could stall them.
        Close(s);
        return kInvalidSocket;
    }
    return s;
}

int BoundSockets::SetOption(SocketHandle s, int name, int value) {
    return layer_.Get<SetOptFn>(kSetSockOpt)(s, kSolSocket, name,
                                             reinterpret_cast<const char*>(&value), sizeof value);
}

int BoundSockets::GetOption(SocketHandle s, int name, int& value) {
    int length = sizeof value;
    return layer_.Get<GetOptFn>(kGetSockOpt)(s, kSolSocket, name, reinterpret_cast<char*>(&value),
                                             &length);
}

int BoundSockets::Bind(SocketHandle s, const Ipv4Endpoint& local) {
    const SocketAddressV4 a = ToSocketAddress(local);
    return layer_.Get<AddressFn>(kSocketBind)(s, &a, sizeof a);
}

int BoundSockets::Connect(SocketHandle s, const Ipv4Endpoint& remote) {
    const SocketAddressV4 a = ToSocketAddress(remote);
    return layer_.Get<AddressFn>(kSocketConnect)(s, &a, sizeof a);
}

std::optional<Ipv4Endpoint> BoundSockets::LocalAddress(SocketHandle s) {
    SocketAddressV4 a{};
    int length = sizeof a;
    // Family, port and address fill the first 8 of the 16 bytes; a shorter answer would leave part
    // of the endpoint unset.
    if (layer_.Get<NameFn>(kGetSockName)(s, &a, &length) != 0 || length < 8 ||
        a.family != kFamilyInet)
        return std::nullopt;
    return FromSocketAddress(a);
}

// Takes no destination, so the socket must have been given its peer by Connect; SendTo names the
// peer on each call.
long BoundSockets::Send(SocketHandle s, const void* data, size_t length) {
    return layer_.Get<SendFn>(kSocketSend)(s, static_cast<const char*>(data), Length(length), 0);
}

long BoundSockets::SendTo(SocketHandle s, const void* data, size_t length, const Ipv4Endpoint& to) {
    const SocketAddressV4 a = ToSocketAddress(to);
    return layer_.Get<SendToFn>(kSendTo)(s, static_cast<const char*>(data), Length(length), 0, &a,
                                         sizeof a);
}

// On a socket from OpenUdp an empty queue gives kSocketError at once; WaitReadable is the call
// that waits.
long BoundSockets::Receive(SocketHandle s, void* data, size_t length) {
    return layer_.Get<RecvFn>(kSocketRecv)(s, static_cast<char*>(data), Length(length), 0);
}

int BoundSockets::WaitReadable(const SocketHandle* sockets, uint8_t* readable, size_t count,
                               int timeoutMs) {
    // Checked before the set is filled, since it has room for 64 handles. On this return
    // `readable` is left untouched.
    if (count > kSelectSetSize) return kSocketError;
    SelectSet set{};
    for (size_t i = 0; i < count; ++i) set.sockets[set.count++] = sockets[i];
    // 1500 ms becomes 1 second and 500000 microseconds; 0 makes select poll and return at once.
    const SelectTimeout timeout{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    const int ready = layer_.Get<SelectFn>(kSocketSelect)(0, &set, nullptr, nullptr, &timeout);
    // select leaves in the set only the sockets that can be read.
    for (size_t i = 0; i < count; ++i) {
        readable[i] = 0;
        // Matches by handle, not position, because select compacts the set: with A, B and C asked
        // and only C readable, C moves to slot 0 and the flags become 0, 0, 1. After a time-out or
        // failure `ready` is not positive, so the set is not consulted and each flag stays 0.
        for (uint32_t j = 0; ready > 0 && j < set.count && j < kSelectSetSize; ++j)
            if (set.sockets[j] == sockets[i]) readable[i] = 1;
    }
    return ready;
}

long BoundSockets::ReceiveFrom(SocketHandle s, void* data, size_t length, Ipv4Endpoint* from) {
    SocketAddressV4 a{};
    int fromLength = sizeof a;
    const int n = layer_.Get<RecvFromFn>(kRecvFrom)(s, static_cast<char*>(data), Length(length), 0,
                                                    &a, &fromLength);
    // Zero counts as success because an empty datagram still has a sender. On failure `*from`
    // keeps its old value.
    if (n >= 0 && from) *from = FromSocketAddress(a);
    return n;
}

// kInvalidSocket is ignored, so the result of a failed open may be passed in.
void BoundSockets::Close(SocketHandle s) {
    if (s != kInvalidSocket) layer_.Get<CloseFn>(kCloseSocket)(s);
}

}  // namespace vandrel::win
