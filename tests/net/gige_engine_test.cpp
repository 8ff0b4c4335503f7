#include "net/gige_engine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "api/open/network_engine.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

using nettest::LoopbackAdapter;
using nettest::StartCamera;
using nettest::WaitUntil;

// The process has one engine, never restarted: the whole life in one test.
TEST(GigeEngine, OneEngineFromFirstEnableToUnload) {
    REQUIRE_PRIVATE_NETWORK();
    EXPECT_EQ(GlobalEngine(), nullptr);
    gige_fini();  // without an enable call: nothing
    EXPECT_EQ(GlobalEngine(), nullptr);
    EXPECT_EQ(LookupCamera("~SIMKEY1"), nullptr);
    std::string address;
    EXPECT_EQ(GigeCameraAddress("~SIMKEY1", address), E_UNEXPECTED);
    std::vector<OrvixcamDeviceV2> list;
    AppendGigeCameras(list);
    EXPECT_TRUE(list.empty());

    auto camera = StartCamera(2, "SIMKEY1");
    ASSERT_TRUE(camera);
    SetAdapterSourceFactory([] {
        auto source = std::make_unique<nettest::TestAdapters>();
        source->Set({LoopbackAdapter()});
        return source;
    });
    nettest::NotifyCount notify;
    EXPECT_EQ(EnableNetworkEngine(&nettest::NotifyCount::Callback, &notify), S_OK);
    GNet* engine = GlobalEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(EnableNetworkEngine(nullptr, nullptr), S_FALSE) << "counted: one engine";
    EXPECT_EQ(GigeEnable(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(GlobalEngine(), engine);
    ASSERT_TRUE(WaitUntil([&] { return engine->CameraCount() == 1; }, 10000));
    EXPECT_EQ(notify.calls.load(), 1) << "the first enable call's callback";

    // Enumeration and the identity reads through the C interface.
    OrvixcamDeviceV2 records[VANDRELCAM_MAX] = {};
    ASSERT_EQ(Vandrelcam_EnumV2(records), 1u);
    EXPECT_STREQ(records[0].id, "~SIMKEY1");
    EXPECT_STREQ(records[0].displayname, "SimCam640");
    uint8_t mac[6] = {};
    EXPECT_EQ(DllGigeReadId("~SIMKEY1", 'M', sizeof mac, mac), 6);
    EXPECT_EQ(std::memcmp(mac, camera->Mac().data(), 6), 0);
    uint8_t record[49];
    std::memset(record, 0xCC, sizeof record);
    EXPECT_EQ(DllGigeReadId("~SIMKEY1", 'I', sizeof record, record), 49);
    EXPECT_EQ(record[0], 0) << "the id byte";
    // 127.0.0.2: the first number in byte 4, the last in byte 1.
    EXPECT_EQ(record[1], 2);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(record[3], 0);
    EXPECT_EQ(record[4], 127);
    for (int i = 5; i < 49; ++i) ASSERT_EQ(record[i], 0) << i;
    EXPECT_EQ(DllGigeReadId("#127.0.0.2", 'M', sizeof mac, mac), 6);
    EXPECT_EQ(DllGigeReadId("~nobody", 'M', sizeof mac, mac), E_INVALIDARG);
    EXPECT_EQ(GigeCameraAddress("~SIMKEY1", address), S_OK);
    EXPECT_EQ(address, "127.0.0.2");
    EXPECT_EQ(GigeCameraAddress("~nobody", address), E_INVALIDARG);

    // An identity write through the C interface reaches the camera by
    // broadcast through the engine's own channel.
    const uint8_t newMac[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    EXPECT_EQ(DllGigeWriteId("~SIMKEY1", 'M', sizeof newMac, newMac), S_OK);
    EXPECT_EQ(std::memcmp(camera->Mac().data(), newMac, 6), 0);

    // Unload: both threads joined; the cameras stay known.
    gige_fini();
    EXPECT_FALSE(engine->running());
    EXPECT_TRUE(LookupCamera("~SIMKEY1"));
    EXPECT_EQ(EnableNetworkEngine(nullptr, nullptr), S_FALSE) << "never restarted";
    EXPECT_FALSE(engine->running());
    SetAdapterSourceFactory(nullptr);
}

}  // namespace
}  // namespace vandrel
