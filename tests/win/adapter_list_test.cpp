// The adapters network cameras are searched through, from what the system
// reports: which adapters are kept, which address each brings, and the
// query's buffer grown while the list does not fit.
#include "win/adapter_list.h"

#include <gtest/gtest.h>

#include "tests/win/log_capture.h"

namespace vandrel::win {
namespace {

// An adapter that passes every check, for a test to spoil in one property. The length of the name
// serves as interface index and last hardware byte, so "plain" gets 5 for both; names of equal
// length would share them.
AdapterFacts Ethernet(const std::string& name, std::vector<UnicastAddress> unicast) {
    AdapterFacts a;
    a.unicast = std::move(unicast);
    a.mtu = 1500;
    a.hardwareLength = 6;
    const uint8_t mac[6] = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    std::copy(mac, mac + 6, a.hardware);
    a.interfaceType = kInterfaceEthernet;
    a.operationalStatus = kOperationalUp;
    a.interfaceIndex = static_cast<uint32_t>(name.size());
    a.name = name;
    return a;
}

const UnicastAddress kV4a{kFamilyIpv4, 0xC0A80102};
const UnicastAddress kV4b{kFamilyIpv4, 0x0A000001};
const UnicastAddress kV6{23, 0};

TEST(AdapterList, KeepsUpEthernetAdaptersWithAnIpv4AddressAndBigEnoughMtu) {
    std::vector<AdapterFacts> adapters;
    adapters.push_back(Ethernet("plain", {kV4a}));
    // The IPv6 entry is skipped and the first IPv4 address wins, so kV4b is expected below and not
    // kV4a.
    adapters.push_back(Ethernet("second address", {kV6, kV4b, kV4a}));
    auto small = Ethernet("mtu 1400", {kV4a});
    small.mtu = 1400;
    auto down = Ethernet("down", {kV4a});
    down.operationalStatus = 2;
    auto wireless = Ethernet("wireless", {kV4a});
    wireless.interfaceType = 71;
    auto longHardware = Ethernet("eight-byte hardware", {kV4a});
    longHardware.hardwareLength = 8;
    auto jumbo = Ethernet("jumbo", {kV4b});
    jumbo.mtu = 9000;
    // Each rejected adapter fails for one reason alone. The good one comes last, which shows that
    // a rejection does not end the walk.
    for (auto& a : {small, down, wireless, longHardware, Ethernet("v6 only", {kV6}),
                    Ethernet("no address", {}), jumbo})
        adapters.push_back(a);

    test::LogCapture log;
    const std::vector<AdapterRecord> records = UsableAdapters(adapters);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "plain");
    EXPECT_EQ(records[0].ipv4, kV4a.ipv4);
    EXPECT_EQ(records[0].mac, (MacAddress{0x02, 0, 0, 0, 0, 5}));
    EXPECT_EQ(records[0].interfaceIndex, 5u);
    EXPECT_EQ(records[1].name, "second address");
    EXPECT_EQ(records[1].ipv4, kV4b.ipv4);
    EXPECT_EQ(records[2].name, "jumbo");
    EXPECT_EQ(records[2].mtu, 9000u);
    EXPECT_TRUE(log.Has("enum_adapter: 3"));
}

// The callback plays the system: it notes the size offered, and reports overflow with the size it
// needs until that fits.
TEST(AdapterList, TheQueryBufferGrowsUntilTheListFits) {
    std::vector<ULONG> offered;
    const auto grown = QueryAdapterBuffer([&](void*, ULONG* size) -> ULONG {
        offered.push_back(*size);
        if (*size >= 39000) return 0;
        *size = 39000;
        return kErrorBufferOverflow;
    });
    ASSERT_TRUE(grown.has_value());
    // The buffer counts in units of eight bytes. The second offer adds 1760 bytes of slack to the
    // size asked for: 39000 + 1760 = 40760.
    EXPECT_GE(grown->size() * 8, 40760u);
    EXPECT_EQ(offered, (std::vector<ULONG>{28160, 39000 + 1760}));

    // A status that is neither success nor overflow yields no buffer.
    EXPECT_FALSE(QueryAdapterBuffer([](void*, ULONG*) -> ULONG { return 232; }));
    // A system whose list never settles is not asked forever.
    int asks = 0;
    EXPECT_FALSE(QueryAdapterBuffer([&](void*, ULONG* size) -> ULONG {
        // Needing more than was offered every time, the callback can end the loop only through the
        // attempt limit.
        ++asks;
        *size += 1;
        return kErrorBufferOverflow;
    }));
    EXPECT_EQ(asks, kAdapterQueryAttempts);
}

}  // namespace
}  // namespace vandrel::win
