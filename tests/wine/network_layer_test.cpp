// The Windows network transport on the system itself: the socket layer binds
// every entry point of ws2_32 and the adapter query, the adapter list holds
// only adapters that pass its rules, datagrams cross loopback through the
// bound entries, a machine without the packet driver
// leaves every stream on the socket path, and the debugger query is found.
#include <gtest/gtest.h>
#include <windows.h>

#include "win/bound_sockets.h"
#include "win/debugger_presence.h"
#include "win/packet_driver.h"
#include "win/win32/win32_network.h"
#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

TEST(WineNetworkLayer, TheSocketLayerBindsEveryEntryPointOnce) {
    ASSERT_EQ(InitSocketLayer(), kSOk);
    EXPECT_TRUE(Win32SocketLayer().Bound());
    for (size_t i = 0; i < kSocketEntryCount; ++i)
        EXPECT_NE(Win32SocketLayer().Get<ProcAddress>(static_cast<SocketEntry>(i)), nullptr)
            << kSocketEntryNames[i];
    EXPECT_NE(Win32SocketLayer().AdapterQuery(Win32ModuleLoader()), nullptr);
    EXPECT_EQ(InitSocketLayer(), kSOk);
}

TEST(WineNetworkLayer, AdaptersListedPassTheRules) {
    ASSERT_EQ(InitSocketLayer(), kSOk);
    const std::vector<AdapterFacts> facts = Win32AdapterFacts();
    const std::vector<AdapterRecord> records = EnumAdapters();
    EXPECT_LE(records.size(), facts.size());
    for (const AdapterRecord& r : records) {
        EXPECT_GE(r.mtu, kSmallestMtu) << r.name;
        EXPECT_NE(r.ipv4, 0u) << r.name;
    }
}

TEST(WineNetworkLayer, WithoutThePacketDriverTheStreamKeepsToSockets) {
    PacketDriver driver(Win32DeviceIo());
    EXPECT_FALSE(driver.OpenFor(MacAddress{0x02, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(driver.IsOpen());
}

constexpr uint32_t kLoopback = 0x7F000001;

// A datagram through two sockets on loopback, every call through the entries
// bound by name.
TEST(WineNetworkLayer, ADatagramCrossesLoopbackThroughTheBoundEntries) {
    ASSERT_EQ(InitSocketLayer(), kSOk);
    BoundSockets sockets(Win32SocketLayer());
    BoundSocket receiver(sockets, sockets.OpenUdp());
    BoundSocket sender(sockets, sockets.OpenUdp());
    ASSERT_TRUE(receiver.valid() && sender.valid());
    EXPECT_EQ(sockets.SetOption(receiver.get(), kSoReceiveBuffer, 16 << 20), 0);
    ASSERT_EQ(sockets.Bind(receiver.get(), {kLoopback, 0}), 0);
    ASSERT_EQ(sockets.Bind(sender.get(), {kLoopback, 0}), 0);
    const auto to = sockets.LocalAddress(receiver.get());
    const auto from = sockets.LocalAddress(sender.get());
    ASSERT_TRUE(to && from);
    EXPECT_EQ(to->address, kLoopback);
    EXPECT_NE(to->port, 0);
    ASSERT_EQ(sockets.Connect(sender.get(), *to), 0);

    char buffer[64] = {};
    // Non-blocking: nothing waits yet.
    EXPECT_EQ(sockets.ReceiveFrom(receiver.get(), buffer, sizeof buffer, nullptr), kSocketError);
    ASSERT_EQ(sockets.Send(sender.get(), "stream", 6), 6);
    Ipv4Endpoint source;
    long received = kSocketError;
    for (int i = 0; i < 500 && received == kSocketError; ++i) {
        received = sockets.ReceiveFrom(receiver.get(), buffer, sizeof buffer, &source);
        if (received == kSocketError) Sleep(10);
    }
    ASSERT_EQ(received, 6);
    EXPECT_EQ(std::string(buffer, 6), "stream");
    EXPECT_EQ(source.address, kLoopback);
    EXPECT_EQ(source.port, from->port);
    EXPECT_EQ(sockets.SendTo(receiver.get(), "x", 1, *from), 1);
}

// Nobody debugs the test program: the automatic time-out mode stays short.
TEST(WineNetworkLayer, TheDebuggerQueryIsFoundAndSeesNoDebugger) {
    DebuggerPresence debugger(Win32ModuleLoader());
    EXPECT_FALSE(debugger.Attached());
}

}  // namespace
}  // namespace vandrel::win
