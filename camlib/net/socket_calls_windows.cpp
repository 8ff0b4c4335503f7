// The socket seam over the socket layer bound at run time (win/): sockets
// exist only once InitSocketLayer bound it, which the engine's start waits
// for. A socket handle travels as an int (its significant bits fit 32).
#include "net/socket_calls.h"

#include <cstring>

#include "win/bound_sockets.h"
#include "win/win32/win32_network.h"

namespace vandrel::socket_calls {
namespace {

win::BoundSockets Sockets() { return win::BoundSockets(win::Win32SocketLayer()); }

win::SocketHandle HandleOf(int fd) {
    return fd < 0 ? win::kInvalidSocket : static_cast<win::SocketHandle>(static_cast<uint32_t>(fd));
}

win::Ipv4Endpoint EndpointOf(const sockaddr_in& a) {
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

sockaddr_in AddressOf(const win::Ipv4Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    a.sin_addr.s_addr = htonl(e.address);
    return a;
}

// The socket library's option name; -1 when it has none.
int NameOf(SocketOption option) {
    switch (option) {
        case SocketOption::kBroadcast: return win::kSoBroadcast;
        case SocketOption::kReuseAddress: return win::kSoReuseAddress;
        case SocketOption::kReceiveBuffer: return win::kSoReceiveBuffer;
        case SocketOption::kSendBuffer: return win::kSoSendBuffer;
        case SocketOption::kReceiveBufferForce: return -1;
    }
    return -1;
}

int Result(int r) { return r == 0 ? 0 : -1; }

}  // namespace

int OpenUdp() {
    if (!win::Win32SocketLayer().Bound()) return -1;
    const win::SocketHandle s = Sockets().OpenUdp();
    return s == win::kInvalidSocket ? -1 : static_cast<int>(s);
}

void Close(int fd) {
    if (fd >= 0) Sockets().Close(HandleOf(fd));
}

int Bind(int fd, const sockaddr_in& local) {
    return Result(Sockets().Bind(HandleOf(fd), EndpointOf(local)));
}

int Connect(int fd, const sockaddr_in& remote) {
    return Result(Sockets().Connect(HandleOf(fd), EndpointOf(remote)));
}

int LocalAddress(int fd, sockaddr_in& local) {
    const auto endpoint = Sockets().LocalAddress(HandleOf(fd));
    if (!endpoint) return -1;
    local = AddressOf(*endpoint);
    return 0;
}

int SetOption(int fd, SocketOption option, int value) {
    const int name = NameOf(option);
    return name < 0 ? -1 : Result(Sockets().SetOption(HandleOf(fd), name, value));
}

int GetOption(int fd, SocketOption option, int& value) {
    const int name = NameOf(option);
    return name < 0 ? -1 : Result(Sockets().GetOption(HandleOf(fd), name, value));
}

long Send(int fd, const void* data, size_t length) {
    return Sockets().Send(HandleOf(fd), data, length);
}

long SendTo(int fd, const void* data, size_t length, const sockaddr_in& target) {
    return Sockets().SendTo(HandleOf(fd), data, length, EndpointOf(target));
}

long Receive(int fd, void* data, size_t length) {
    return Sockets().Receive(HandleOf(fd), data, length);
}

long ReceiveFrom(int fd, void* data, size_t length, sockaddr_in& sender) {
    win::Ipv4Endpoint from;
    const long n = Sockets().ReceiveFrom(HandleOf(fd), data, length, &from);
    if (n >= 0) sender = AddressOf(from);
    return n;
}

int ReceiveBatch(int fd, DatagramRoom* rooms, unsigned count) {
    // One receive call per datagram: the socket library has no batch read.
    win::BoundSockets sockets = Sockets();
    const win::SocketHandle s = HandleOf(fd);
    if (count > kMaxBatch) count = kMaxBatch;
    unsigned read = 0;
    while (read < count) {
        DatagramRoom& room = rooms[read];
        const long n = sockets.Receive(s, room.data, room.capacity);
        if (n >= 0) {
            room.length = static_cast<size_t>(n);
        } else if (win::Win32LastSocketError() == win::kWsaMessageSize) {
            // Cut to the room: told as one byte longer, so it counts as too long.
            room.length = room.capacity + 1;
        } else {
            break;
        }
        ++read;
    }
    return read > 0 || IsTransient(win::Win32LastSocketError()) ? static_cast<int>(read) : -1;
}

int WaitReadable(const int* fds, uint8_t* readable, size_t count, int timeoutMs) {
    win::SocketHandle handles[win::kSelectSetSize];
    if (count > win::kSelectSetSize) return -1;
    for (size_t i = 0; i < count; ++i) handles[i] = HandleOf(fds[i]);
    const int ready = Sockets().WaitReadable(handles, readable, count, timeoutMs);
    return ready < 0 ? -1 : ready;
}

int LastError() { return win::Win32LastSocketError(); }

bool IsTransient(int error) {
    // A datagram answered by "port unreachable" resets a UDP socket's next
    // receive on this system; it says nothing about the socket itself.
    return error == win::kWsaWouldBlock || error == win::kWsaInterrupted ||
           error == win::kWsaConnectionReset;
}

}  // namespace vandrel::socket_calls
