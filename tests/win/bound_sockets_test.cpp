// The system's IPv4 socket address as the bound entries take it: family 2,
// port and address in network order, the rest zero, and back.
#include "win/bound_sockets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vandrel::win {
namespace {

TEST(SocketAddressV4, PortAndAddressInNetworkOrder) {
    const SocketAddressV4 a = ToSocketAddress({0xC0A8010A, 0xEA8A});
    uint8_t bytes[16];
    std::memcpy(bytes, &a, sizeof bytes);
    const uint8_t expected[16] = {2, 0, 0xEA, 0x8A, 192, 168, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    const Ipv4Endpoint back = FromSocketAddress(a);
    EXPECT_EQ(back.address, 0xC0A8010Au);
    EXPECT_EQ(back.port, 0xEA8A);
}

}  // namespace
}  // namespace vandrel::win
