// The engine over a real Ethernet link: a veth pair between the test's own
// namespace (the engine's side, veth0) and a second namespace the test makes
// (the camera's side, veth1). The system adapter scan and the routing
// watcher run unchanged. Addresses are documentation addresses that exist
// only inside these two namespaces.
#include <gtest/gtest.h>
#include <net/if.h>

#include "net/gnet.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/net_namespaces.h"
#include "tests/net/private_network.h"

namespace vandrel {
namespace {

using nettest::WaitUntil;

class VethLink : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        ASSERT_TRUE(cameraSide_->ok());
        ASSERT_TRUE(nettest::CreateVethPair("veth0", "veth1", cameraSide_->tid()));
        ASSERT_TRUE(nettest::AddAddress("veth0", "192.0.2.1", 24));
        ASSERT_TRUE(nettest::SetLinkUp("veth0"));
        bool peerReady = false;
        cameraSide_->Run([&] {
            peerReady =
                nettest::AddAddress("veth1", "192.0.2.2", 24) && nettest::SetLinkUp("veth1");
            netsim::SimConfig config;
            config.ip = "192.0.2.2";
            config.desc = netsim::MinimalDescription();
            config.desc.key = "VETHCAM";
            camera_ = std::make_unique<netsim::SimCamera>(config);
            peerReady = peerReady && camera_->Start();
        });
        ASSERT_TRUE(peerReady);
    }
    void TearDown() override {
        if (engine_) engine_->Stop();
        camera_.reset();
        // The pair goes with the camera's namespace, which the kernel frees a
        // little after its last user; the next test waits for that.
        cameraSide_.reset();
        WaitUntil([] { return if_nametoindex("veth0") == 0; }, 3000);
    }

    void StartEngine() {
        engine_ = std::make_unique<GNet>(std::make_unique<SystemAdapterSource>(), nullptr, nullptr);
        engine_->Start();
    }

    std::unique_ptr<nettest::NamespaceThread> cameraSide_ =
        std::make_unique<nettest::NamespaceThread>();
    std::unique_ptr<netsim::SimCamera> camera_;
    std::unique_ptr<GNet> engine_;
};

TEST_F(VethLink, TheSystemScanFindsTheLinkAndTheCameraBehindIt) {
    StartEngine();
    ASSERT_TRUE(WaitUntil([&] { return engine_->CameraCount() == 1; }, 4000));
    const std::vector<ListedAdapter> adapters = engine_->Adapters();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].info.name, "veth0");
    EXPECT_EQ(adapters[0].info.mtu, 1500);
    EXPECT_EQ(DottedAddress(adapters[0].info.address), "192.0.2.1");
    const std::shared_ptr<GCam> found = engine_->FindCamera("~VETHCAM");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->desc().ip, "192.0.2.2");
    EXPECT_EQ(found->payloadSize(), 1408u);
    EXPECT_EQ(found->adapter()->name, "veth0");
}

TEST_F(VethLink, AddressChangesRescanAndKeepTheEntryACameraNeeds) {
    StartEngine();
    ASSERT_TRUE(WaitUntil([&] { return engine_->CameraCount() == 1; }, 4000));
    ASSERT_TRUE(engine_->counters().watching.load());
    const uint32_t rescans = engine_->counters().rescans.load();

    // The interface moves to 192.0.2.3: the watcher hears it and the engine
    // re-scans; the old entry closes but stays while the camera refers to it.
    ASSERT_TRUE(nettest::DeleteAddress("veth0", "192.0.2.1", 24));
    ASSERT_TRUE(nettest::AddAddress("veth0", "192.0.2.3", 24));
    ASSERT_TRUE(WaitUntil([&] { return engine_->counters().rescans.load() >= rescans + 1; }, 4000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<ListedAdapter> adapters = engine_->Adapters();
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_FALSE(adapters[0].open);
    EXPECT_EQ(DottedAddress(adapters[0].info.address), "192.0.2.1");

    // The camera falls silent and leaves; its adapter entry goes with it and
    // the new address is listed; the camera is found again through it.
    camera_->SetDiscoveryFaults({true});
    ASSERT_TRUE(WaitUntil([&] { return engine_->CameraCount() == 0; }, 6000));
    ASSERT_TRUE(WaitUntil(
        [&] {
            adapters = engine_->Adapters();
            return adapters.size() == 1 && adapters[0].open;
        },
        2000));
    EXPECT_EQ(DottedAddress(adapters[0].info.address), "192.0.2.3");
    camera_->SetDiscoveryFaults({false});
    ASSERT_TRUE(WaitUntil([&] { return engine_->CameraCount() == 1; }, 4000));
    EXPECT_EQ(DottedAddress(engine_->FindCamera("~VETHCAM")->adapter()->address), "192.0.2.3");
}

}  // namespace
}  // namespace vandrel
