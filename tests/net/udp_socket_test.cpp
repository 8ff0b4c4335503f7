/*
 * Exercises the UDP socket helpers against the real kernel, then the IPv4 text conversions on
 * their own. The socket tests bind to port 0, so the kernel picks a free port, and BoundAddress
 * reads it back for a peer to connect to or for a second bind to collide with. Waits go through
 * poll with a limit, so a lost datagram fails a test instead of hanging it.
 */
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "tests/net/private_network.h"

namespace vandrel {
namespace {

sockaddr_in BoundAddress(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return a;
}

// Waits up to one second for a datagram. A timeout, a receive error and an empty datagram all come
// back as an empty vector, so a caller has to check the size. Anything beyond 2048 bytes would be
// cut off by recv.
std::vector<uint8_t> ReceiveOne(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return {};
    std::vector<uint8_t> bytes(2048);
    const long n = recv(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

TEST(UdpSocket, ShortDatagramsGoOutZeroPaddedToThirtyBytes) {
    REQUIRE_PRIVATE_NETWORK();
    UdpSocket receiver = socknew(MakeSockAddr("127.0.0.1", 0), false);
    UdpSocket sender = socknew(MakeSockAddr("127.0.0.1", 0), false);
    ASSERT_TRUE(receiver.valid() && sender.valid());
    ASSERT_EQ(sockconn(sender.fd(), BoundAddress(receiver.fd())), 0);

    struct Case {
        size_t length;
        size_t onWire;
    };
    // The lengths sit on both sides of the 30-byte minimum: 29 gains one zero byte, while 30 and
    // 31 go out as they are.
    for (const Case c :
         {Case{10, 30}, Case{0, 30}, Case{29, 30}, Case{30, 30}, Case{31, 31}, Case{1300, 1300}}) {
        std::vector<uint8_t> data(c.length, 0xA5);
        // The return value counts the bytes sent, padding included: 10 bytes of data report 30.
        EXPECT_EQ(socksend(sender.fd(), data.data(), data.size()), static_cast<long>(c.onWire));
        const std::vector<uint8_t> got = ReceiveOne(receiver.fd());
        ASSERT_EQ(got.size(), c.onWire) << c.length;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], i < c.length ? 0xA5 : 0) << c.length << " byte " << i;
    }
}

TEST(UdpSocket, LoopbackSocketWakesItsOwnReader) {
    REQUIRE_PRIVATE_NETWORK();
    UdpSocket wake = MakeLoopbackSocket();
    ASSERT_TRUE(wake.valid());
    SendWakeByte(wake.fd());
    SendWakeByte(wake.fd());
    pollfd p{wake.fd(), POLLIN, 0};
    // poll counts ready descriptors, not datagrams, so two waiting wake bytes still give 1.
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    DrainSocket(wake.fd());
    EXPECT_EQ(poll(&p, 1, 0), 0) << "draining reads every waiting byte";
}

TEST(UdpSocket, BindFailureLeavesNoSocket) {
    REQUIRE_PRIVATE_NETWORK();
    UdpSocket first = socknew(MakeSockAddr("127.0.0.1", 0), false);
    ASSERT_TRUE(first.valid());
    // Without address reuse a second bind to the same port fails.
    EXPECT_FALSE(socknew(BoundAddress(first.fd()), false).valid());
    // An address this namespace does not have.
    EXPECT_FALSE(socknew(MakeSockAddr("192.0.2.9", 0), false).valid());
}

TEST(UdpSocket, OwnerClosesAndMovesTheDescriptor) {
    UdpSocket a = NewUdpSocket(true);
    ASSERT_TRUE(a.valid());
    const int fd = a.fd();
    // The descriptor number must survive the move, and the source must give it up so that only one
    // owner closes it.
    UdpSocket b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.fd(), fd);
    b.Close();
    EXPECT_FALSE(b.valid());
}

TEST(SockAddr, DottedTextsAndTheirForms) {
    struct Case {
        const char* text;
        bool valid;
        uint32_t hostOrder;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"192.168.1.20", true, 0xC0A80114},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", false, 0},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"", false, 0},
        {"10.0.0.1 ", false, 0},
        {"a.b.c.d", false, 0},
        {"01.2.3.4", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1..2.3", false, 0},
        {"1000.1.1.1", false, 0},
        {" 1.2.3.4", false, 0},
        {"1.2.3.-4", false, 0},
        {"10.0.250.9", true, 0x0A00FA09},
    };
    for (const Case& c : cases) {
        const sockaddr_in a = MakeSockAddr(c.text, 59018);
        EXPECT_EQ(a.sin_family == AF_INET, c.valid) << c.text;
        EXPECT_EQ(ntohs(a.sin_port), c.valid ? 59018 : 0) << c.text;
        EXPECT_EQ(AddrToHostOrder(c.text), c.hostOrder) << c.text;
    }
    EXPECT_EQ(MakeSockAddr(nullptr, 1).sin_family, 0);
    EXPECT_EQ(FormatHostPort(MakeSockAddr("127.0.0.2", 40001)), "127.0.0.2:40001");
    EXPECT_EQ(FormatHostPort(SockAddrOf(INADDR_BROADCAST, 59018)), "255.255.255.255:59018");
}

}  // namespace
}  // namespace vandrel
