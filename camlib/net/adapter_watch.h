#pragma once
// Routing notifications that tell the engine its adapters may have changed.
#include <cstddef>
#include <cstdint>

#include "net/udp_socket.h"

namespace vandrel {

// A non-blocking routing netlink socket joined to the link and IPv4 address
// groups; invalid when that fails.
UdpSocket OpenRouteWatch();

// Walks one buffer of routing messages and counts those that matter: a new or
// deleted link of Ethernet type, a new or deleted IPv4 address. The walk stops
// at a message shorter than its header, longer than the rest, or of type
// error or done.
unsigned CountAdapterChanges(const uint8_t* buffer, size_t length);

// Reads every waiting buffer of the socket (8192 bytes each) and counts the
// changes in all of them.
unsigned DrainRouteWatch(int fd);

}  // namespace vandrel
