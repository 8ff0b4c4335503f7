/*
 * Runs the engine against simulated cameras on loopback and checks what shows from outside: the
 * camera list, the notify count, the counters and the datagrams sent. A TestEngine starts its
 * engine in its constructor, so discovery is already under way when the next statement runs. The
 * engine works in threads of its own, so the tests poll for a state with a deadline and then look
 * at the details. Two kinds of input drive it: what the cameras reply, and which adapters the
 * test's source reports together with real address changes on lo. The private flags are shared by
 * the whole process, so the test that changes them puts them back.
 */
#include "net/gnet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <random>

#include "base/private_flags.h"
#include "net/gige_engine.h"
#include "net/net_protocol.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/net_namespaces.h"
#include "tests/net/packet_capture.h"
#include "tests/net/private_network.h"

namespace vandrel {
namespace {

using nettest::LoopbackAdapter;
using nettest::StartCamera;
using nettest::TestEngine;
using nettest::WaitUntil;

// Discovery repeats every second; the bound is generous because the whole
// suite runs side by side and a loaded machine delays the engine's passes.
constexpr int kDiscoveryWaitMs = 10000;

TEST(Engine, DiscoveredCameraIsListedByItsKey) {
    REQUIRE_PRIVATE_NETWORK();
    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs));

    // The id is "~" and the key. The camera has no name of its own here, so the display name is
    // its model's.
    std::vector<OrvixcamDeviceV2> list;
    t.engine->AppendGigeCameras(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].id, "~SIMKEY1");
    EXPECT_STREQ(list[0].displayname, "SimCam640");
    ASSERT_NE(list[0].model, nullptr);
    EXPECT_EQ(list[0].model->res[0].width, 640u);
    EXPECT_EQ(list[0].model->preview, 2u);

    const std::shared_ptr<GCam> found = t.engine->FindCamera("~SIMKEY1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->desc().ip, "127.0.0.2") << "the address is the reply's sender";
    EXPECT_EQ(found->hsize(), 16u);
    // At the default MTU of 1500 the payload is 1408: with the 16-byte stream header and 28 bytes
    // of IP and UDP headers that makes 1452, which fits.
    EXPECT_EQ(found->payloadSize(), 1408u);
    EXPECT_GE(found->commandSocket(), 0);
    EXPECT_GE(found->broadcastCommandSocket(), 0);
    EXPECT_EQ(t.notify.calls.load(), 1);
}

TEST(Engine, NameChangeNotifiesOnceAndNothingElseChanges) {
    REQUIRE_PRIVATE_NETWORK();
    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs));
    const std::shared_ptr<GCam> found = t.engine->FindCamera("~SIMKEY1");

    // The camera comes back on another address with a name and another
    // model: a known camera takes only the name and the last-heard time.
    camera->Stop();
    // The model differs too, so a description taken over whole from the new reply would show in
    // the checks below.
    GDesc other = netsim::MinimalDescription("OtherModel");
    other.name = "left bench";
    // Started right after the stop, so replies resume well within the 3000 ms of silence that
    // remove an unopened camera. A removal notifies as well and would bring the count to 2 for the
    // wrong reason.
    auto again = StartCamera(3, "SIMKEY1", other);
    ASSERT_TRUE(again);
    ASSERT_TRUE(WaitUntil([&] { return t.notify.calls.load() == 2; }, kDiscoveryWaitMs));
    EXPECT_EQ(t.engine->NameOf(*found), "left bench");
    EXPECT_EQ(found->desc().ip, "127.0.0.2");
    EXPECT_EQ(found->desc().model, "SimCam640");
    std::vector<OrvixcamDeviceV2> list;
    t.engine->AppendGigeCameras(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].displayname, "left bench");

    // Two more requests mean the camera has had at least one more chance to repeat its name; the
    // 50 ms let the engine handle the latest reply before the count is read.
    const uint32_t requests = again->DiscoveryRequests();
    ASSERT_TRUE(WaitUntil([&] { return again->DiscoveryRequests() >= requests + 2; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.notify.calls.load(), 2) << "the same name again calls nobody";
    EXPECT_EQ(t.engine->CameraCount(), 1u);
}

TEST(Engine, SilentCameraLeavesUnlessOpened) {
    REQUIRE_PRIVATE_NETWORK();
    auto quiet = StartCamera(2, "QUIET");
    auto held = StartCamera(3, "HELD");
    ASSERT_TRUE(quiet && held);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 2; }, kDiscoveryWaitMs));
    // A session id other than zero is what marks the camera as opened; it is the only difference
    // between the two cameras.
    t.engine->FindCamera("~HELD")->SetSid(t.engine->NextSessionId());
    // Taken while the camera is still listed: this reference keeps the object alive for the last
    // check, after the engine has dropped its own.
    const std::shared_ptr<GCam> kept = t.engine->FindCamera("~QUIET");
    // Read rather than assumed, so the test does not depend on whether two cameras found together
    // make one call or two.
    const int before = t.notify.calls.load();

    quiet->SetDiscoveryFaults({true});
    held->SetDiscoveryFaults({true});
    const auto silentSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, 6000));
    const auto gone = std::chrono::steady_clock::now() - silentSince;
    // The bound is 2000 and not 3000 because the last reply may be almost a second old when the
    // silence begins: requests go out once a second, and 3000 - 1000 = 2000.
    EXPECT_GE(gone, std::chrono::milliseconds(2000)) << "removed only after 3000 ms of silence";
    EXPECT_FALSE(t.engine->FindCamera("~QUIET"));
    EXPECT_TRUE(t.engine->FindCamera("~HELD")) << "an opened camera stays";
    EXPECT_EQ(t.notify.calls.load(), before + 1);
    EXPECT_EQ(kept->desc().key, "QUIET") << "a holder keeps its camera object";
}

TEST(Engine, NoUsableAdapterMeansNoDiscovery) {
    REQUIRE_PRIVATE_NETWORK();
    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    // The system scan: in this namespace there is only loopback.
    GNet engine(std::make_unique<SystemAdapterSource>(), nullptr, nullptr);
    engine.Start();
    // Longer than one discovery period, so a count of zero broadcasts means none was sent, not
    // that none was due yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_TRUE(engine.Adapters().empty());
    EXPECT_EQ(engine.counters().discoveryBroadcasts.load(), 0u);
    EXPECT_EQ(camera->DiscoveryRequests(), 0u);
    EXPECT_EQ(engine.CameraCount(), 0u);
    // Idle passes wait 10 ms at most, so 1600 ms give about 160; 50 leaves room for a loaded
    // machine.
    EXPECT_GT(engine.counters().passes.load(), 50u) << "the engine runs all the same";
}

TEST(Engine, DiscoveryGoesOutOnceASecond) {
    REQUIRE_PRIVATE_NETWORK();
    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    TestEngine t;
    // With requests at about 0, 1, 2 and 3 s, the sleep ends some 400 ms after the fourth. That
    // gives the upper bound of 4 and keeps a request from being under way while the two counters
    // are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(3400));
    const uint32_t requests = camera->DiscoveryRequests();
    EXPECT_GE(requests, 2u);
    EXPECT_LE(requests, 4u);
    EXPECT_EQ(t.engine->counters().discoveryBroadcasts.load(), requests);
    // Idle passes wait 10 ms at most: some 340 passes in 3.4 s, well over
    // 100 even on a loaded machine.
    EXPECT_GT(t.engine->counters().passes.load(), 100u);
}

TEST(Engine, FindCameraByAddressTakesTheLastKey) {
    REQUIRE_PRIVATE_NETWORK();
    // Two cameras share one address and differ in key and ports; the ports lie ten apart because
    // each camera also takes the next one for its stream.
    auto first = StartCamera(2, "AAA", netsim::MinimalDescription(), 42000);
    auto second = StartCamera(2, "BBB", netsim::MinimalDescription(), 42010);
    auto elsewhere = StartCamera(3, "CCC");
    ASSERT_TRUE(first && second && elsewhere);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 3; }, kDiscoveryWaitMs));
    const std::shared_ptr<GCam> byAddress = t.engine->FindCamera("#127.0.0.2");
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(byAddress->desc().key, "BBB");
    EXPECT_EQ(t.engine->FindCamera("#127.0.0.3")->desc().key, "CCC");
    // In order: an address nobody has, part of a key, a key without its prefix, a wrong prefix,
    // nothing at all, and a prefix with no address. A lookup matches the whole id or finds
    // nothing.
    for (const char* id : {"#127.0.0.9", "~AA", "AAA", "@AAA", "", "#"})
        EXPECT_FALSE(t.engine->FindCamera(id)) << id;
    EXPECT_FALSE(t.engine->FindCamera(nullptr));
}

TEST(Engine, PayloadSizeFollowsTheAdapterMtu) {
    REQUIRE_PRIVATE_NETWORK();
    GDesc wideHeader = netsim::MinimalDescription();
    wideHeader.hsizeCode = 1;
    auto narrow = StartCamera(2, "H16");
    auto wide = StartCamera(3, "H18", wideHeader);
    ASSERT_TRUE(narrow && wide);
    // An adapter MTU and the payload sizes expected for a camera with a 16-byte and one with an
    // 18-byte stream header.
    struct Case {
        int32_t mtu;
        uint32_t payload16, payload18;
    };
    // A payload fits when it, the stream header and 28 bytes of IP and UDP headers stay within the
    // MTU. 8000 + 16 + 28 = 8044 just fits the short header; the long one needs 8046, so at 8044
    // it falls back to 4000.
    const Case cases[] = {{1500, 1408, 1408},
                          {5000, 4000, 4000},
                          {8044, 8000, 4000},
                          {8046, 8000, 8000},
                          {9000, 8000, 8000}};
    // Held by pointer because a TestEngine cannot move: its engine keeps the address of the notify
    // counter inside it. All five run side by side, and each finds both cameras for itself.
    std::vector<std::unique_ptr<TestEngine>> engines;
    for (const Case& c : cases)
        engines.push_back(
            std::make_unique<TestEngine>(std::vector<AdapterInfo>{LoopbackAdapter(c.mtu)}));
    for (size_t i = 0; i < engines.size(); ++i) {
        GNet& engine = *engines[i]->engine;
        ASSERT_TRUE(WaitUntil([&] { return engine.CameraCount() == 2; }, kDiscoveryWaitMs));
        EXPECT_EQ(engine.FindCamera("~H16")->payloadSize(), cases[i].payload16) << cases[i].mtu;
        EXPECT_EQ(engine.FindCamera("~H18")->payloadSize(), cases[i].payload18) << cases[i].mtu;
        EXPECT_EQ(engine.FindCamera("~H18")->packetSize(), 18 + cases[i].payload18);
    }
}

TEST(Engine, RefusedDescriptionIsListedOnlyWhenChecksAreOff) {
    REQUIRE_PRIVATE_NETWORK();
    const uint32_t saved = PrivateFlags();
    auto camera = StartCamera(2, "COLOURMONO", netsim::BrokenDescription(17));
    ASSERT_TRUE(camera);
    TestEngine t;
    // By the second request the reply to the first has had about a second to be examined, so an
    // empty list means refused rather than not yet heard.
    ASSERT_TRUE(WaitUntil([&] { return camera->DiscoveryRequests() >= 2; }, kDiscoveryWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.engine->CameraCount(), 0u);
    EXPECT_EQ(t.notify.calls.load(), 0);

    // Switched while the engine runs: the refusal is not remembered, so a later reply of the same
    // camera is judged under the new flags.
    PutPrivateFlags(0x80000, 0x80000);
    // Kept in a variable and not asserted here, because a failed ASSERT would leave the test
    // before the flags are restored.
    const bool listed = WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs);
    g_privateFlags = saved;
    EXPECT_TRUE(listed) << "the next reply gets another chance";
}

TEST(Engine, AddressChangeOfAnAdapterAnyCameraNeeds) {
    REQUIRE_PRIVATE_NETWORK();
    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs));
    // The watcher has to be listening before the address is added, or the routing notice would
    // pass unheard and no re-scan would follow.
    ASSERT_TRUE(t.engine->counters().watching.load());

    // The interface moves to another address; a routing notice triggers the
    // re-scan. The entry the camera was found on stays, closed.
    t.adapters().Set({LoopbackAdapter(1500, "127.0.0.9")});
    // Read after the new adapter list is set and before the address is added, so the re-scan
    // caused by the notice counts as new and finds the new list.
    const uint32_t rescans = t.engine->counters().rescans.load();
    ASSERT_TRUE(nettest::AddAddress("lo", "127.0.0.9", 32));
    ASSERT_TRUE(WaitUntil([&] { return t.engine->counters().rescans.load() > rescans; }, 2000));
    // A scan that began before the move may finish first; the next one closes.
    std::vector<ListedAdapter> listed;
    EXPECT_TRUE(WaitUntil(
        [&] {
            listed = t.engine->Adapters();
            return listed.size() == 1 && !listed[0].open;
        },
        2000));
    // A single entry also shows that the new address is not listed beside the old one while a
    // camera still depends on that.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(DottedAddress(listed[0].info.address), "127.0.0.1");

    // Once the camera has gone, the entry goes and the new address is listed.
    camera->SetDiscoveryFaults({true});
    // Covers the 3000 ms of silence before an unopened camera is removed.
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 0; }, 6000));
    // The test changes no address at this point, so the engine has to replace the closed entry by
    // itself once the camera is gone.
    ASSERT_TRUE(WaitUntil(
        [&] {
            listed = t.engine->Adapters();
            return listed.size() == 1 && listed[0].open;
        },
        1000));
    EXPECT_EQ(DottedAddress(listed[0].info.address), "127.0.0.9");

    // And the camera is found again through it.
    camera->SetDiscoveryFaults({false});
    EXPECT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs));
}

TEST(Engine, AddressChangeWithoutCamerasRelistsInOnePass) {
    REQUIRE_PRIVATE_NETWORK();
    TestEngine t;
    // No camera is awaited here, so the watcher may still be starting; an address added too early
    // would go unnoticed.
    ASSERT_TRUE(WaitUntil([&] { return t.engine->counters().watching.load(); }, 1000));
    ASSERT_EQ(t.engine->Adapters().size(), 1u);
    t.adapters().Set({LoopbackAdapter(1500, "127.0.0.10")});
    const uint32_t rescans = t.engine->counters().rescans.load();
    ASSERT_TRUE(nettest::AddAddress("lo", "127.0.0.10", 32));
    ASSERT_TRUE(WaitUntil([&] { return t.engine->counters().rescans.load() > rescans; }, 2000));
    // Read once, without polling: with no camera holding the old entry, the new list must be in
    // place by the time the re-scan counter has moved.
    const std::vector<ListedAdapter> listed = t.engine->Adapters();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].open);
    EXPECT_EQ(DottedAddress(listed[0].info.address), "127.0.0.10");
}

TEST(Engine, SessionIdsSkipZero) {
    // Not started: the ids come from a counter that needs neither threads nor network.
    GNet engine(std::make_unique<nettest::TestAdapters>(), nullptr, nullptr);
    EXPECT_EQ(engine.NextSessionId(), 1);
    // Together with the call above this uses up 1 to 255. The next call would give 0, which stands
    // for a camera that is not opened, so it has to give 1.
    for (int i = 2; i <= 255; ++i) ASSERT_EQ(engine.NextSessionId(), i);
    EXPECT_EQ(engine.NextSessionId(), 1) << "255 is followed by 1";
    EXPECT_EQ(engine.NextSessionId(), 2);
}

TEST(Engine, StopJoinsAndAnUnstartedEngineStopsQuietly) {
    // Comes before the network requirement, since an engine that was not started needs no network.
    GNet never(std::make_unique<nettest::TestAdapters>(), nullptr, nullptr);
    never.Stop();  // nothing to join
    REQUIRE_PRIVATE_NETWORK();
    TestEngine t;
    EXPECT_TRUE(t.engine->running());
    const auto start = std::chrono::steady_clock::now();
    t.engine->Stop();
    EXPECT_FALSE(t.engine->running());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000))
        << "both threads leave at once on their wake byte";
    // A repeated stop has to be harmless.
    t.engine->Stop();
}

// The unload's stop under the Windows loader lock: neither thread is joined;
// each is woken and its exit signal seen within the bound.
TEST(Engine, StopWithinEndsBothThreadsWithoutAJoin) {
    GNet never(std::make_unique<nettest::TestAdapters>(), nullptr, nullptr);
    // A bound of 0 ms succeeds only if there is no exit signal left to wait for.
    EXPECT_TRUE(never.StopWithin(0)) << "nothing started, nothing to wait for";
    REQUIRE_PRIVATE_NETWORK();
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->counters().watching.load(); }, 3000))
        << "the watcher thread runs";
    EXPECT_TRUE(t.engine->StopWithin(10000)) << "both exit signals seen";
    EXPECT_FALSE(t.engine->running());
    // A running engine thread would make about five idle passes in the 50 ms that follow, so an
    // unchanged count shows that it has ended.
    const uint32_t passes = t.engine->counters().passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.engine->counters().passes.load(), passes) << "the engine thread makes no pass";
    EXPECT_TRUE(t.engine->StopWithin(0)) << "a second stop finds nothing";
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

TEST(EngineOnTheWire, DiscoveryRequestLayout) {
    REQUIRE_PRIVATE_NETWORK();
    // Opened before the engine starts, so that its first broadcast is not missed.
    nettest::PacketCapture capture(netproto::kDiscoveryPort);
    ASSERT_TRUE(capture.ok());
    TestEngine t;
    const std::vector<nettest::CapturedDatagram> seen = capture.Take(1, kDiscoveryWaitMs);
    ASSERT_EQ(seen.size(), 1u);
    const nettest::CapturedDatagram& d = seen[0];
    EXPECT_EQ(FormatHostPort(d.to), "255.255.255.255:59018");
    EXPECT_EQ(DottedAddress(d.from), "127.0.0.1");
    // The payload is compared whole, which fixes the length of 30 and the zeros as well as the
    // three letters.
    std::vector<uint8_t> expected(30, 0);
    expected[0] = 'X', expected[1] = 'W', expected[3] = 'B';
    EXPECT_EQ(d.payload, expected);
    // The reply socket listens at the discovery socket's port.
    ASSERT_EQ(t.engine->Adapters().size(), 1u);
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

TEST(Engine, CameraWithoutKeyIsListedByAddressAndSerial) {
    REQUIRE_PRIVATE_NETWORK();
    GDesc desc = netsim::MinimalDescription();
    desc.mac = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
    // The empty key makes the engine form the id itself: "~", the address, "~" and the serial,
    // which here is the MAC 00 11 22 AA BB CC written as hex digits.
    auto camera = StartCamera(20, "", desc);
    ASSERT_TRUE(camera);
    TestEngine t;
    ASSERT_TRUE(WaitUntil([&] { return t.engine->CameraCount() == 1; }, kDiscoveryWaitMs));
    std::vector<OrvixcamDeviceV2> list;
    t.engine->AppendGigeCameras(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].id, "~127.0.0.20~001122AABBCC");
    EXPECT_EQ(t.engine->FindCamera("~127.0.0.20~001122AABBCC")->desc().sn, "001122AABBCC");
}

}  // namespace
}  // namespace vandrel

namespace vandrel {
namespace {

TEST(EngineOnTheWire, GarbageRepliesHarmNothing) {
    REQUIRE_PRIVATE_NETWORK();
    nettest::PacketCapture capture(netproto::kDiscoveryPort);
    ASSERT_TRUE(capture.ok());
    TestEngine t;
    const std::vector<nettest::CapturedDatagram> seen = capture.Take(1, kDiscoveryWaitMs);
    ASSERT_EQ(seen.size(), 1u);
    // The engine hears replies on the port its request came from, so the captured sender tells
    // where to aim the noise.
    const uint16_t replyPort = ntohs(seen[0].from.sin_port);

    // Damaged descriptions, short and long datagrams, from a stranger.
    UdpSocket stranger = socknew(MakeSockAddr("127.0.0.3", 0), true);
    ASSERT_TRUE(stranger.valid());
    const sockaddr_in target = SockAddrOf(INADDR_BROADCAST, replyPort);
    const std::vector<uint8_t> valid = netsim::EncodeReply(netsim::MinimalDescription());
    // A fixed seed, so every run sends the same damage and a failure can be repeated.
    std::mt19937 random(35);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> d = valid;
        // One datagram in three is cut to 0 to 39 bytes, so that descriptions end in the middle of
        // a field.
        if (i % 3 == 0) d.resize(random() % 40);
        // Up to six bytes are altered from the fifth on; the first four stay as encoded, so the
        // damage lies behind the start of the packet. Datagrams of four bytes or fewer are left
        // alone, as the modulo would otherwise divide by zero.
        for (int k = 0; k < 6 && d.size() > 4; ++k)
            d[4 + random() % (d.size() - 4)] ^= static_cast<uint8_t>(random());
        // One in seven is brought to 3000 bytes, including some that were cut short just before,
        // such as the one for i = 21.
        if (i % 7 == 0) d.resize(3000, 0x55);
        if (!d.empty())
            sendto(stranger.fd(), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                   sizeof target);
        // Short pauses give the engine time to empty its socket, so that more of the noise is read
        // and not dropped at a full buffer.
        if (i % 200 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whatever the stranger got listed, a proper camera is still found.
    auto camera = StartCamera(2, "AFTERNOISE");
    ASSERT_TRUE(camera);
    // Looked up by key and not by count, because damaged replies may have put cameras of their own
    // on the list.
    EXPECT_TRUE(
        WaitUntil([&] { return bool(t.engine->FindCamera("~AFTERNOISE")); }, kDiscoveryWaitMs));
    EXPECT_TRUE(t.engine->running());
}

}  // namespace
}  // namespace vandrel
