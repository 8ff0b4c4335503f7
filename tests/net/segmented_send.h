#pragma once
// One send of a run of equal datagrams for the system to cut (UDP
// segmentation offload): the bytes of `count` datagrams of `segment` bytes
// each, the last one possibly shorter.
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

namespace nettest {

// True when the whole run went out.
inline bool SendSegmented(int fd, const sockaddr_in& target, const uint8_t* data, size_t bytes,
                          uint16_t segment) {
    iovec piece{const_cast<uint8_t*>(data), bytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&target);
    message.msg_namelen = sizeof target;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    if (bytes > segment) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_UDP;
        c->cmsg_type = UDP_SEGMENT;
        c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
        std::memcpy(CMSG_DATA(c), &segment, sizeof segment);
    }
    return ::sendmsg(fd, &message, 0) == static_cast<ssize_t>(bytes);
}

}  // namespace nettest
