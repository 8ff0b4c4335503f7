#pragma once
// The IPv4 socket address the network engine passes around (the system's
// `sockaddr_in` layout: family, port and address in network order), with the
// byte-order helpers and fixed addresses it uses. The Linux tree takes them
// from the system; the Windows tree, which includes no socket header outside
// win/, declares the same layout here.
#if !defined(_WIN32)
#include <netinet/in.h>
#else
#include <cstdint>

namespace vandrel {

struct in_addr {
    uint32_t s_addr;  // network order
};
struct sockaddr_in {
    uint16_t sin_family;
    uint16_t sin_port;  // network order
    in_addr sin_addr;
    uint8_t sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16);

// The processor is little-endian in every Windows build.
constexpr uint16_t htons(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }
constexpr uint16_t ntohs(uint16_t v) { return htons(v); }
constexpr uint32_t htonl(uint32_t v) {
    return v << 24 | (v & 0xFF00u) << 8 | (v >> 8 & 0xFF00u) | v >> 24;
}
constexpr uint32_t ntohl(uint32_t v) { return htonl(v); }

}  // namespace vandrel

#ifndef AF_INET
#define AF_INET 2
#endif
#ifndef INADDR_ANY
#define INADDR_ANY 0x00000000u
#endif
#ifndef INADDR_LOOPBACK
#define INADDR_LOOPBACK 0x7F000001u
#endif
#ifndef INADDR_BROADCAST
#define INADDR_BROADCAST 0xFFFFFFFFu
#endif
#ifndef INADDR_NONE
#define INADDR_NONE 0xFFFFFFFFu
#endif
#endif
