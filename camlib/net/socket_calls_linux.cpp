// The socket seam over BSD sockets.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "net/socket_calls.h"

namespace vandrel::socket_calls {
namespace {

struct OptionName {
    int level;
    int name;
};

// The -1 at the end answers a value outside the enum; no option has that number, so the system
// call fails.
OptionName NameOf(SocketOption option) {
    switch (option) {
        case SocketOption::kBroadcast: return {SOL_SOCKET, SO_BROADCAST};
        case SocketOption::kReuseAddress: return {SOL_SOCKET, SO_REUSEADDR};
        case SocketOption::kReceiveBuffer: return {SOL_SOCKET, SO_RCVBUF};
        case SocketOption::kSendBuffer: return {SOL_SOCKET, SO_SNDBUF};
        case SocketOption::kReceiveBufferForce: return {SOL_SOCKET, SO_RCVBUFFORCE};
    }
    return {SOL_SOCKET, -1};
}

const sockaddr* Generic(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

}  // namespace

int OpenUdp() {
    // Close-on-exec is set as the socket is created, so a program another thread starts at that
    // moment cannot inherit it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    // The flags are read first so that adding O_NONBLOCK keeps those already set.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

// Ignores a negative descriptor, so the -1 of a failed OpenUdp may be passed.
void Close(int fd) {
    if (fd >= 0) ::close(fd);
}

int Bind(int fd, const sockaddr_in& local) {
    return ::bind(fd, Generic(local), sizeof local) == 0 ? 0 : -1;
}

int Connect(int fd, const sockaddr_in& remote) {
    return ::connect(fd, Generic(remote), sizeof remote) == 0 ? 0 : -1;
}

int LocalAddress(int fd, sockaddr_in& local) {
    socklen_t length = sizeof local;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? 0 : -1;
}

int SetOption(int fd, SocketOption option, int value) {
    const OptionName name = NameOf(option);
    return ::setsockopt(fd, name.level, name.name, &value, sizeof value) == 0 ? 0 : -1;
}

// Linux doubles the buffer size it is given and reports the doubled value: 65536 set, within the
// system's cap, reads back as 131072.
int GetOption(int fd, SocketOption option, int& value) {
    const OptionName name = NameOf(option);
    socklen_t size = sizeof value;
    return ::getsockopt(fd, name.level, name.name, &value, &size) == 0 ? 0 : -1;
}

long Send(int fd, const void* data, size_t length) {
    return ::send(fd, data, length, MSG_NOSIGNAL);
}

long SendTo(int fd, const void* data, size_t length, const sockaddr_in& target) {
    return ::sendto(fd, data, length, MSG_NOSIGNAL, Generic(target), sizeof target);
}

// A datagram longer than `length` is cut and the count is that of the bytes stored, unlike in
// ReceiveBatch. 0 means an empty datagram, not a closed peer.
long Receive(int fd, void* data, size_t length) {
    return ::recv(fd, data, length, MSG_DONTWAIT);
}

long ReceiveFrom(int fd, void* data, size_t length, sockaddr_in& sender) {
    socklen_t senderLength = sizeof sender;
    return ::recvfrom(fd, data, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender),
                      &senderLength);
}

int ReceiveBatch(int fd, DatagramRoom* rooms, unsigned count) {
    if (count > kMaxBatch) count = kMaxBatch;
    iovec vectors[kMaxBatch];
    mmsghdr messages[kMaxBatch] = {};
    for (unsigned i = 0; i < count; ++i) {
        vectors[i] = {rooms[i].data, rooms[i].capacity};
        // Each message points to its own one-element vector, so datagram i lands in room i.
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // MSG_TRUNC: each datagram's true length, so one too long is told.
    const int n = ::recvmmsg(fd, messages, count, MSG_DONTWAIT | MSG_TRUNC, nullptr);
    // A 9000-byte datagram in a room of 1500 gives length 9000 with 1500 bytes stored. On failure
    // n is -1, the loop does not run and the lengths keep their old values.
    for (int i = 0; i < n; ++i) rooms[i].length = messages[i].msg_len;
    return n < 0 ? -1 : n;
}

int WaitReadable(const int* fds, uint8_t* readable, size_t count, int timeoutMs) {
    // The engine mostly waits on a handful of sockets: no allocation then.
    constexpr size_t kOnStack = 16;
    pollfd onStack[kOnStack];
    std::vector<pollfd> onHeap;
    // Up to 16 sockets use the stack array; 17 or more use the vector, which is sized before its
    // data pointer is taken.
    if (count > kOnStack) onHeap.resize(count);
    pollfd* polled = count > kOnStack ? onHeap.data() : onStack;
    // poll skips a negative descriptor, whose entry then ends up 0.
    for (size_t i = 0; i < count; ++i) polled[i] = {fds[i], POLLIN, 0};
    const int ready = ::poll(polled, count, timeoutMs);
    // Every entry is written, at a time-out or failure too, so the caller need not clear the array
    // first.
    for (size_t i = 0; i < count; ++i) readable[i] = ready > 0 && (polled[i].revents & POLLIN) ? 1 : 0;
    return ready < 0 ? -1 : ready;
}

// errno belongs to the calling thread and a later call may overwrite it: read it right after the
// failure.
int LastError() { return errno; }

// EAGAIN and EWOULDBLOCK are the same number on Linux; naming both covers systems where they
// differ.
bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace vandrel::socket_calls
