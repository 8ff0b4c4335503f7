// The network engine's socket seam on the system itself, through the socket
// layer bound by name: datagrams cross loopback into a batch read that tells
// each one's length (one too long for its room as longer than the room), the
// wait sees a socket become readable, and an empty socket reads nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/socket_calls.h"
#include "net/udp_socket.h"
#include "win/win32/win32_network.h"

namespace vandrel {
namespace {

namespace sc = socket_calls;

// Both ends bind to port 0 on loopback, so the system picks two free ports and no fixed number can
// clash with another program. The sender's address is bound but never sent to, which lets
// WaitReadable use it as the socket that must stay quiet.
struct LoopbackPair {
    UdpSocket receiver = socknew(MakeSockAddr("127.0.0.1", 0), false);
    UdpSocket sender = socknew(MakeSockAddr("127.0.0.1", 0), false);

    // Reads back the port the system gave the receiver and connects the sender to it. The && chain
    // matters: `to` is filled by LocalAddress before sockconn uses it, and the first failure ends
    // the setup with false.
    bool Connect() {
        sockaddr_in to{};
        return receiver.valid() && sender.valid() && sc::LocalAddress(receiver.fd(), to) == 0 &&
               sockconn(sender.fd(), to) == 0;
    }
    bool WaitReadable(int timeoutMs) {
        const int fds[2] = {sender.fd(), receiver.fd()};
        // Both flags start at 9, which is neither answer, so the checks also prove that the wait
        // writes a 0 for a quiet socket instead of leaving its entry alone.
        uint8_t readable[2] = {9, 9};
        const int ready = sc::WaitReadable(fds, readable, 2, timeoutMs);
        EXPECT_EQ(readable[0], 0) << "nothing was sent to the sender";
        return ready == 1 && readable[1] == 1;
    }
};

TEST(WineSocketSeam, ABatchReadTellsEveryDatagramsLength) {
    ASSERT_EQ(win::InitSocketLayer(), 0);
    LoopbackPair pair;
    ASSERT_TRUE(pair.Connect());
    EXPECT_FALSE(pair.WaitReadable(0)) << "nothing sent yet";

    // Against a room of 256 bytes, 400 is the one length that does not fit. The 64 after it shows
    // that the oversized datagram does not spoil the one behind it.
    const std::vector<size_t> lengths = {30, 100, 400, 64};
    for (size_t length : lengths) {
        // The fill letter follows from the length: 30 % 26 is 4, giving 'e', and 100 % 26 is 22,
        // giving 'w'.
        const std::string bytes(length, static_cast<char>('a' + length % 26));
        ASSERT_EQ(socksend(pair.sender.fd(), bytes.data(), bytes.size()), long(length));
    }
    ASSERT_TRUE(pair.WaitReadable(10000));

    constexpr size_t kRoom = 256;
    // The batch entries hold bare pointers into these vectors, so the rooms must stay in place for
    // as long as the batch is read into.
    std::vector<std::vector<char>> rooms(sc::kMaxBatch, std::vector<char>(kRoom));
    sc::DatagramRoom batch[sc::kMaxBatch];
    for (unsigned i = 0; i < sc::kMaxBatch; ++i) batch[i] = {rooms[i].data(), kRoom, 0};
    std::vector<size_t> seen;
    // The datagrams may arrive over several reads, so lengths are gathered until all four are in.
    // With 500 attempts and a 20 ms wait after an empty one, a lost datagram ends in a failed
    // count and not in a hang.
    for (int attempt = 0; attempt < 500 && seen.size() < lengths.size(); ++attempt) {
        const int n = sc::ReceiveBatch(pair.receiver.fd(), batch, sc::kMaxBatch);
        ASSERT_GE(n, 0);
        for (int i = 0; i < n; ++i) seen.push_back(batch[i].length);
        if (n == 0) pair.WaitReadable(20);
    }
    ASSERT_EQ(seen.size(), lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        // For the 400-byte datagram any length above 256 will do; the exact size is not required,
        // just that the cut can be recognised.
        if (lengths[i] > kRoom)
            EXPECT_GT(seen[i], kRoom) << "datagram " << i << " did not fit its room";
        else
            EXPECT_EQ(seen[i], lengths[i]) << "datagram " << i;
    }
    EXPECT_EQ(std::memcmp(rooms[1].data(), std::string(100, 'a' + 100 % 26).data(), 100), 0);

    EXPECT_LE(sc::ReceiveBatch(pair.receiver.fd(), batch, sc::kMaxBatch), 0) << "drained";
    EXPECT_FALSE(pair.WaitReadable(0));
}

TEST(WineSocketSeam, OptionsAddressesAndTheSystemsErrors) {
    ASSERT_EQ(win::InitSocketLayer(), 0);
    UdpSocket sock = socknew(MakeSockAddr("127.0.0.1", 0), true);
    ASSERT_TRUE(sock.valid());
    EXPECT_EQ(socksetopt(sock.fd(), SocketOption::kReceiveBuffer, 1 << 20), 0);
    int granted = 0;
    EXPECT_EQ(sc::GetOption(sock.fd(), SocketOption::kReceiveBuffer, granted), 0);
    // The system may grant more than was asked for, so this is a lower bound of 1048576 bytes.
    EXPECT_GE(granted, 1 << 20);
    EXPECT_NE(sc::SetOption(sock.fd(), SocketOption::kReceiveBufferForce, 1), 0)
        << "no such option on this system";
    sockaddr_in local{};
    ASSERT_EQ(sc::LocalAddress(sock.fd(), local), 0);
    EXPECT_EQ(DottedAddress(local), "127.0.0.1");
    // The socket was bound to port 0, so a nonzero port shows that the address comes from the
    // system and is not the requested one echoed back.
    EXPECT_NE(ntohs(local.sin_port), 0);

    char byte;
    EXPECT_LT(sc::Receive(sock.fd(), &byte, 1), 0);
    // The error has to be read straight after the failed receive, before another socket call can
    // replace it.
    EXPECT_TRUE(sc::IsTransient(sc::LastError())) << "an empty socket would block";
}

}  // namespace
}  // namespace vandrel
