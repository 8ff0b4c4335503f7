// The network engine on the system itself: on an adapter at 127.0.0.1 (inside
// the Wine runner's private network) its thread waits through the bound
// select, broadcasts its discovery requests through the bound sockets to a
// listener at the discovery port, and ends when told to.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/gnet.h"
#include "net/net_protocol.h"
#include "net/socket_calls.h"
#include "net/udp_socket.h"
#include "win/win32/win32_network.h"

namespace vandrel {
namespace {

namespace np = netproto;

class LoopbackAdapterSource : public AdapterSource {
  public:
    std::vector<AdapterInfo> Enumerate() override {
        AdapterInfo info;
        info.address = MakeSockAddr("127.0.0.1", 0);
        info.mac = {0x02, 0, 0, 0, 0, 1};
        info.ifindex = 1;
        info.mtu = 1500;
        info.name = "lo";
        return {info};
    }
};

TEST(WineNetworkEngine, DiscoveryRequestsGoOutThroughTheBoundSockets) {
    ASSERT_EQ(win::InitSocketLayer(), 0);
    ASSERT_TRUE(win::EnumAdapters().empty()) << "the runner's private network has only loopback";
    UdpSocket camera = NewUdpSocket(false);
    ASSERT_TRUE(camera.valid());
    socksetopt(camera.fd(), SocketOption::kReuseAddress, 1);
    ASSERT_EQ(socket_calls::Bind(camera.fd(), MakeSockAddr("0.0.0.0", np::kDiscoveryPort)), 0);

    GNet engine(std::make_unique<LoopbackAdapterSource>(), nullptr, nullptr);
    ASSERT_TRUE(engine.Start());
    const std::vector<ListedAdapter> adapters = engine.Adapters();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_TRUE(adapters[0].open) << "its discovery sockets opened";

    // Discovery goes out once a second; a generous deadline for a loaded machine.
    uint8_t request[np::kMaxDatagram] = {};
    long length = -1;
    sockaddr_in sender{};
    for (int pass = 0; pass < 60 && length < 0; ++pass) {
        const int fd = camera.fd();
        uint8_t readable = 0;
        if (socket_calls::WaitReadable(&fd, &readable, 1, 500) > 0)
            length = socket_calls::ReceiveFrom(camera.fd(), request, sizeof request, sender);
    }
    ASSERT_EQ(length, long(np::kDiscoveryRequestLength));
    EXPECT_TRUE(np::HasMagic(request, static_cast<size_t>(length)));
    EXPECT_EQ(request[3], np::kDiscover);
    EXPECT_EQ(DottedAddress(sender), "127.0.0.1") << "sent from the adapter's address";
    EXPECT_GE(engine.counters().discoveryBroadcasts.load(), 1u);
    EXPECT_GT(engine.counters().passes.load(), 0u) << "the thread waits through select";

    engine.Stop();
}

}  // namespace
}  // namespace vandrel
