/*
 * Checks how network adapters are chosen, compared, opened and watched. The choice, the comparison
 * and the change count run on hand-built facts, records and routing messages, so they need no
 * network. The tests that enumerate interfaces or bind sockets first require a private network,
 * because the host's own interfaces would change their results.
 */
#include "net/adapter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>

#include <cstring>
#include <vector>

#include "net/adapter_watch.h"
#include "tests/net/private_network.h"

namespace vandrel {
namespace {

AdapterInfo Info(const char* ip, int32_t ifindex, uint8_t macLast, const char* name) {
    AdapterInfo a;
    a.address = MakeSockAddr(ip, 0);
    a.mac = {2, 0, 0, 0, 0, macLast};
    a.ifindex = ifindex;
    a.mtu = 1500;
    a.name = name;
    return a;
}

// Starts from facts that pass and spoils one at a time, so each refusal can come only from the
// rule named in its case.
TEST(Adapters, ScanRulesKeepOnlyUsableEthernet) {
    InterfaceFacts good;
    good.up = true;
    good.hasIpv4 = true;
    // Held in network byte order, hence htonl; the zero address in the table below needs no
    // conversion.
    good.ipv4 = htonl(0xC0000201);
    good.mtu = 1500;
    good.hardwareType = ARPHRD_ETHER;
    EXPECT_TRUE(UsableInterface(good));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(InterfaceFacts&);
    };
    const Case refused[] = {
        {"down", [](InterfaceFacts& f) { f.up = false; }},
        {"loopback", [](InterfaceFacts& f) { f.loopback = true; }},
        {"no IPv4 address", [](InterfaceFacts& f) { f.hasIpv4 = false; }},
        {"address 0.0.0.0", [](InterfaceFacts& f) { f.ipv4 = 0; }},
        {"wireless", [](InterfaceFacts& f) { f.wireless = true; }},
        {"MTU 1499", [](InterfaceFacts& f) { f.mtu = 1499; }},
        {"not Ethernet", [](InterfaceFacts& f) { f.hardwareType = ARPHRD_LOOPBACK; }},
    };
    for (const Case& c : refused) {
        // A fresh copy each time keeps one case's change from reaching the next.
        InterfaceFacts f = good;
        c.change(f);
        EXPECT_FALSE(UsableInterface(f)) << c.what;
    }
    // 1500 is a lower limit, not the required value: 1499 is refused above, larger frames pass.
    good.mtu = 9000;
    EXPECT_TRUE(UsableInterface(good));
}

TEST(Adapters, ExactAndLooseMatches) {
    const AdapterInfo a = Info("192.0.2.1", 3, 1, "eth0");
    AdapterInfo moved = a;
    moved.address = MakeSockAddr("192.0.2.7", 0);
    EXPECT_TRUE(SameAdapterExact(a, a));
    EXPECT_FALSE(SameAdapterExact(a, moved)) << "a new address is a new adapter";
    EXPECT_TRUE(SameAdapterLoose(a, moved));
    EXPECT_TRUE(SameAdapterLoose(a, Info("192.0.2.9", 9, 1, "x"))) << "same MAC";
    EXPECT_TRUE(SameAdapterLoose(a, Info("192.0.2.9", 9, 9, "eth0"))) << "same name";
    // Index, MAC and name all differ here; the MTU that both share does not make a match.
    EXPECT_FALSE(SameAdapterLoose(a, Info("192.0.2.9", 9, 9, "eth1")));
}

TEST(Adapters, OnlyLoopbackMeansNoAdapter) {
    REQUIRE_PRIVATE_NETWORK();
    SystemAdapterSource source;
    EXPECT_TRUE(source.Enumerate().empty());
}

TEST(Adapters, SocketPairOnLoopbackAddress) {
    REQUIRE_PRIVATE_NETWORK();
    // Built by hand, because a scan refuses loopback.
    GAdapter adapter(Info("127.0.0.1", 1, 1, "lo"));
    ASSERT_TRUE(sockpair(adapter));
    sockaddr_in discovery{}, reply{};
    socklen_t n = sizeof discovery;
    getsockname(adapter.discovery.fd(), reinterpret_cast<sockaddr*>(&discovery), &n);
    // getsockname overwrites the length, so it is set again before the second call.
    n = sizeof reply;
    getsockname(adapter.reply.fd(), reinterpret_cast<sockaddr*>(&reply), &n);
    // The address was given with port 0, so the system picks a free one. The reply socket must
    // take that same port on the broadcast address to receive answers broadcast to it.
    EXPECT_NE(discovery.sin_port, 0);
    EXPECT_EQ(reply.sin_port, discovery.sin_port);
    EXPECT_EQ(reply.sin_addr.s_addr, INADDR_BROADCAST);
    EXPECT_EQ(FormatHostPort(adapter.broadcastTarget), "255.255.255.255:59018");

    GAdapter missing(Info("192.0.2.1", 1, 1, "none"));
    EXPECT_FALSE(sockpair(missing)) << "an address the namespace lacks";
    // A failed open must leave neither socket behind, not even half of the pair.
    EXPECT_FALSE(missing.discovery.valid());
    EXPECT_FALSE(missing.reply.valid());
}

// Routing messages laid out as the kernel sends them.
class RouteMessages {
  public:
    void Link(uint16_t type, uint16_t hardware) {
        ifinfomsg link{};
        link.ifi_type = hardware;
        Add(type, &link, sizeof link);
    }
    void Address(uint16_t type, uint8_t family) {
        ifaddrmsg address{};
        address.ifa_family = family;
        Add(type, &address, sizeof address);
    }
    // nlmsg_len counts the header and the payload without padding, while the buffer grows by the
    // aligned length, so the next header starts on a 4-byte boundary. A 12-byte payload gives 16 +
    // 12 = 28.
    void Add(uint16_t type, const void* payload, size_t length) {
        nlmsghdr h{};
        h.nlmsg_type = type;
        h.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(length));
        const size_t at = bytes.size();
        bytes.resize(at + NLMSG_ALIGN(h.nlmsg_len), 0);
        std::memcpy(&bytes[at], &h, sizeof h);
        std::memcpy(&bytes[at + NLMSG_HDRLEN], payload, length);
    }
    std::vector<uint8_t> bytes;
};

TEST(AdapterWatch, CountsEthernetLinksAndIpv4Addresses) {
    RouteMessages m;
    m.Link(RTM_NEWLINK, ARPHRD_ETHER);
    m.Link(RTM_DELLINK, ARPHRD_ETHER);
    m.Link(RTM_NEWLINK, ARPHRD_LOOPBACK);
    m.Address(RTM_NEWADDR, AF_INET);
    m.Address(RTM_DELADDR, AF_INET);
    m.Address(RTM_NEWADDR, AF_INET6);
    m.Add(RTM_NEWROUTE, "\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    // Two Ethernet links and two IPv4 addresses count, removals as well as additions; the loopback
    // link, the IPv6 address and the route do not.
    EXPECT_EQ(CountAdapterChanges(m.bytes.data(), m.bytes.size()), 4u);

    // The walk stops at "done", at a short header and at an overlong length.
    RouteMessages stop;
    stop.Address(RTM_NEWADDR, AF_INET);
    stop.Add(NLMSG_DONE, "\0\0\0\0", 4);
    stop.Address(RTM_NEWADDR, AF_INET);
    EXPECT_EQ(CountAdapterChanges(stop.bytes.data(), stop.bytes.size()), 1u);

    RouteMessages overlong;
    overlong.Address(RTM_NEWADDR, AF_INET);
    overlong.Address(RTM_NEWADDR, AF_INET);
    const uint32_t tooLong = 4096;
    // Overwrites the length at the start of the second header, at byte 24, with 4096 where only 24
    // bytes remain, so just the first message counts.
    std::memcpy(&overlong.bytes[NLMSG_ALIGN(NLMSG_LENGTH(sizeof(ifaddrmsg)))], &tooLong, 4);
    EXPECT_EQ(CountAdapterChanges(overlong.bytes.data(), overlong.bytes.size()), 1u);
    // Ten bytes cannot hold the 16-byte header, so nothing is read as a message.
    EXPECT_EQ(CountAdapterChanges(overlong.bytes.data(), 10), 0u);
    EXPECT_EQ(CountAdapterChanges(nullptr, 0), 0u);
}

}  // namespace
}  // namespace vandrel
