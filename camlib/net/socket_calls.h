#pragma once
// The system's socket calls the network engine makes, behind one seam: each
// platform gives the bodies (socket_calls_linux.cpp over BSD sockets), so the
// engine's discovery, command and stream code is the same everywhere. A
// socket is an int: a file descriptor, or a system socket handle, whose
// significant bits fit 32 bits.
#include <cstddef>
#include <cstdint>

#include "net/ipv4_address.h"

namespace vandrel::socket_calls {

enum class SocketOption : uint8_t {
    kBroadcast,
    kReuseAddress,
    kReceiveBuffer,
    kSendBuffer,
    // The receive buffer beyond the system's cap, where the process may.
    kReceiveBufferForce,
};

// A non-blocking, close-on-exec UDP socket; -1 on failure.
int OpenUdp();
void Close(int fd);
// 0 or -1 (the error in LastError).
int Bind(int fd, const sockaddr_in& local);
int Connect(int fd, const sockaddr_in& remote);
int LocalAddress(int fd, sockaddr_in& local);
int SetOption(int fd, SocketOption option, int value);
int GetOption(int fd, SocketOption option, int& value);

// Bytes sent, or -1; never raises a signal on a closed peer.
long Send(int fd, const void* data, size_t length);
long SendTo(int fd, const void* data, size_t length, const sockaddr_in& target);
// One datagram without waiting: its bytes, or -1 when none is there.
long Receive(int fd, void* data, size_t length);
long ReceiveFrom(int fd, void* data, size_t length, sockaddr_in& sender);

// One datagram's room in a batch read; `length` is the datagram's true length
// (above `capacity` when it did not fit).
struct DatagramRoom {
    void* data = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};
// Reads the waiting datagrams into `rooms`, up to `count` (at most
// kMaxBatch), without waiting: how many were read, or -1.
constexpr unsigned kMaxBatch = 64;
int ReceiveBatch(int fd, DatagramRoom* rooms, unsigned count);

// Waits up to `timeoutMs` until one of `fds` can be read: how many can (their
// `readable` entries set), 0 at the time-out, -1 on failure.
int WaitReadable(const int* fds, uint8_t* readable, size_t count, int timeoutMs);

// The last failed call's system error, and whether it only says "nothing
// yet" (would block, interrupted).
int LastError();
bool IsTransient(int error);

}  // namespace vandrel::socket_calls
