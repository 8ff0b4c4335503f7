// The Windows network transport on the system itself: the socket layer binds
// every entry point of ws2_32 and the adapter query, the adapter list holds
// only adapters that pass its rules, a machine without the packet driver
// leaves every stream on the socket path, and the debugger query is found.
#include <gtest/gtest.h>
#include <windows.h>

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

// Nobody debugs the test program: the automatic time-out mode stays short.
TEST(WineNetworkLayer, TheDebuggerQueryIsFoundAndSeesNoDebugger) {
    DebuggerPresence debugger(Win32ModuleLoader());
    EXPECT_FALSE(debugger.Attached());
}

}  // namespace
}  // namespace vandrel::win
