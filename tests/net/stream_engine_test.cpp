// The frame stream end to end: a simulated camera streaming to the engine of
// a camera opened on loopback, with each fault the camera can inject; and a
// camera played by hand for the packets the engine sends and its limits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/command_ids.h"
#include "tests/net/session_fixture.h"
#include "tests/net/sim/host_client.h"

namespace vandrel {
namespace {

using nettest::WaitUntil;
namespace np = netproto;

constexpr size_t kFramesWanted = 12;

struct FaultCase {
    const char* name;
    netsim::StreamFaults faults;
    bool restarts = false;   // frame numbers start again
    bool asksAgain = false;  // packets must have been asked for again
    uint8_t hsizeCode = 0;
};

netsim::StreamFaults Faults(void (*set)(netsim::StreamFaults&)) {
    netsim::StreamFaults f;
    set(f);
    return f;
}

const FaultCase kFaultCases[] = {
    {"Clean", {}},
    {"RandomLoss", Faults([](auto& f) { f.lossRate = 0.02, f.seed = 3; }), false, true},
    {"Reordered", Faults([](auto& f) {
         f.order = {0, 2, 3, 1};
     }),
     false, true},
    {"Duplicated", Faults([](auto& f) { f.duplicates = true; })},
    {"BurstInside", Faults([](auto& f) { f.burstStart = 100, f.burstLength = 20; }), false, true},
    {"BurstAtTheEnd", Faults([](auto& f) { f.burstStart = 210, f.burstLength = 9; }), false, true},
    {"CountChanges", Faults([](auto& f) { f.countChangeAt = 100; }), false, true},
    {"FiveInFlight", Faults([](auto& f) { f.interleaveFive = true; })},
    {"NumberingRestarts", Faults([](auto& f) { f.restartAfter = 6; }), true},
    {"OversizeDatagrams", Faults([](auto& f) { f.oversize = true; })},
    {"Paced", Faults([](auto& f) { f.pacingBitsPerSecond = 400000000; })},
    {"EighteenByteHeader", {}, false, false, 1},
};

class StreamFaults : public nettest::CameraSession,
                     public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StreamFaults, EveryFrameDeliveredIsWholeAndInOrder) {
    const FaultCase& c = GetParam();
    GDesc desc = netsim::MinimalDescription();
    desc.hsizeCode = c.hsizeCode;
    Discover(desc);
    if (HasFatalFailure() || IsSkipped()) return;
    const std::vector<uint8_t> answer = Open();
    ASSERT_FALSE(answer.empty());
    camera->SetStreamFaults(c.faults);
    StartStream();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= kFramesWanted; }, 8000))
        << frames.count() << " frames";
    gcam->deleng();

    const size_t pixels = 640 * 480;
    uint32_t previous = 0;
    int restarts = 0;
    for (const auto& f : frames.Frames()) {
        ASSERT_TRUE(f.ordered) << "frame " << f.number;
        ASSERT_EQ(f.bytes.size(), pixels) << "frame " << f.number;
        for (size_t i = 0; i < pixels; i += 61)
            ASSERT_EQ(f.bytes[i], netsim::PatternByte(f.number, i))
                << "frame " << f.number << " byte " << i;
        if (f.number <= previous) ++restarts;
        previous = f.number;
    }
    if (c.restarts)
        EXPECT_GE(restarts, 1) << "the engine followed the new numbering";
    else
        EXPECT_EQ(restarts, 0) << "frame numbers only grow";
    StatsRecord stats;
    ASSERT_EQ(gcam->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_EQ(stats.totalframe, frames.count());
    // Without a fault the engine may still ask again when packets come late
    // on a loaded machine; what counts is that every frame came whole.
    if (c.asksAgain) {
        EXPECT_GT(stats.lost, 0u);
        EXPECT_GT(camera->LostRequests(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Camera, StreamFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StreamControls : public nettest::CameraSession {};

TEST_F(StreamControls, PauseDropsFramesUntilResumed) {
    OpenSession();
    if (HasFatalFailure() || IsSkipped()) return;
    StartStream();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= 3; }, 2000));
    EXPECT_EQ(gcam->put(cmdid::kPause, 1, 90, false), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t paused = frames.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frames.count(), paused) << "the camera still sends; the engine drops";
    EXPECT_EQ(gcam->put(cmdid::kPause, 0, 90, false), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= paused + 3; }, 2000));
    EXPECT_EQ(gcam->put(cmdid::kFlush, 0, 90, false), S_OK);
    EXPECT_EQ(gcam->put(cmdid::kWaitPercent, 0, 90, false), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return gcam->engine()->waitPercent() == 0; }, 500));
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= paused + 6; }, 2000));
}

TEST_F(StreamControls, NoFrameArrivesAfterTheEngineWasDropped) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_FALSE(Open().empty());
    std::atomic<int> inside{0};
    gcam->SetFrameCallback([&](const PacketSlot* const*, uint32_t) {
        inside.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        inside.fetch_sub(1);
    });
    StartStream();
    if (HasFatalFailure()) return;
    EXPECT_EQ(gcam->neweng(0, 0, {}), S_FALSE) << "one engine per camera";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(gcam->deleng(), S_OK);
    EXPECT_EQ(inside.load(), 0) << "the receive thread was joined";
    EXPECT_FALSE(gcam->engine());
    EXPECT_EQ(gcam->deleng(), S_FALSE);
    EXPECT_EQ(gcam->put(cmdid::kPause, 1, 90, true), S_OK) << "no engine: nothing to do";
    uint8_t buffer[4];
    EXPECT_EQ(gcam->QueryLocal('S', buffer, sizeof buffer), E_UNEXPECTED);
}

// ---- a camera played by hand ----

using nettest::Bytes;

class HandCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        desc_ = netsim::MinimalDescription();
        desc_.ip = "127.0.0.2";
        desc_.key = "HAND";
        desc_.port = 41120;
        desc_.streamPort = 41121;
        unicast_ = Bound("127.0.0.2");
        broadcast_ = Bound("0.0.0.0");
        ASSERT_TRUE(unicast_.valid() && broadcast_.valid());
        auto adapter = std::make_shared<GAdapter>(nettest::LoopbackAdapter());
        camera_ = std::make_shared<GCam>(adapter, 16, 1408, desc_);
        camera_->SetSid(7);
        camera_->SetEventCallback(events_.Callback());
        camera_->SetFrameCallback(frames_.Callback());
    }
    void TearDown() override {
        if (camera_) camera_->deleng();
    }
    UdpSocket Bound(const char* ip) {
        UdpSocket s = NewUdpSocket(true);
        socksetopt(s.fd(), SO_REUSEADDR, 1);
        const sockaddr_in a = MakeSockAddr(ip, desc_.streamPort);
        sockaddr_in any = a;
        if (std::string(ip) == "0.0.0.0") {
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = INADDR_ANY;
            any.sin_port = htons(desc_.streamPort);
        }
        if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
            return UdpSocket();
        return s;
    }
    // The engine's data socket, as the "S" packet came from it.
    Bytes ReceiveFromEngine(int timeoutMs = 500) {
        pollfd p{unicast_.fd(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return {};
        Bytes b(2048);
        socklen_t length = sizeof engine_;
        const long n = ::recvfrom(unicast_.fd(), b.data(), b.size(), 0,
                                  reinterpret_cast<sockaddr*>(&engine_), &length);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    // The next packet of that type from the engine's data socket.
    Bytes ReceiveType(uint8_t type, int timeoutMs = 500) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Bytes b = ReceiveFromEngine(20);
            if (b.size() >= 4 && b[3] == type) return b;
        }
        return {};
    }
    void SendToEngine(const Bytes& b) {
        ::sendto(unicast_.fd(), b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&engine_),
                 sizeof engine_);
    }
    Bytes DataPacket(uint32_t frame, uint32_t packet, uint32_t count, size_t payload = 100) {
        Bytes d(16 + payload, 0);
        d[0] = 'X', d[1] = 'W';
        np::PutU32(&d[4], frame);
        np::PutU32(&d[8], packet);
        np::PutU32(&d[12], count);
        return d;
    }

    GDesc desc_;
    UdpSocket unicast_, broadcast_;
    sockaddr_in engine_{};
    std::shared_ptr<GCam> camera_;
    nettest::EventRecorder events_;
    nettest::FrameCollector frames_;
};

TEST_F(HandCamera, TheStartPacketCarriesTheSetupAndIsRepeatedUntilDataFlows) {
    ASSERT_EQ(camera_->neweng(1, 4, RoiRect{16, 8, 336, 248}), S_OK);
    const Bytes start = ReceiveFromEngine();
    ASSERT_EQ(start.size(), 30u);
    const uint8_t expected[16] = {'X', 'W', 7, 'S', 1, 1, 1, 0, 16, 0, 64, 1, 8, 0, 240, 0};
    EXPECT_EQ(std::memcmp(start.data(), expected, sizeof expected), 0);
    for (size_t i = 16; i < 30; ++i) EXPECT_EQ(start[i], 0);
    int repeats = 0;
    while (!ReceiveFromEngine(60).empty()) {
        if (++repeats == 3) break;
    }
    EXPECT_EQ(repeats, 3) << "repeated while nothing arrives";
    SendToEngine(DataPacket(1, 0, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    while (!ReceiveFromEngine(0).empty()) {
    }
    EXPECT_TRUE(ReceiveFromEngine(100).empty()) << "no more once data came";
    ASSERT_EQ(camera_->deleng(), S_OK);
    const Bytes stop = ReceiveType('T');
    ASSERT_EQ(stop.size(), 30u);
    EXPECT_EQ(std::memcmp(stop.data() + 4, expected + 4, 12), 0) << "the start packet's fields";
}

TEST_F(HandCamera, AcksAndLossRequestsAreBroadcastToTheStreamPort) {
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    SendToEngine(DataPacket(3, 0, 4));
    SendToEngine(DataPacket(3, 3, 4));
    const Bytes lost = nettest::Receive(broadcast_.fd());
    ASSERT_EQ(lost.size(), 30u);
    EXPECT_EQ(lost[3], 'L');
    EXPECT_EQ(np::GetU32(&lost[4]), 3u);
    EXPECT_EQ(np::GetU32(&lost[8]), 1u);
    EXPECT_EQ(np::GetU32(&lost[12]), 2u);
    SendToEngine(DataPacket(3, 1, 4));
    SendToEngine(DataPacket(3, 2, 4));
    const Bytes ack = nettest::Receive(broadcast_.fd());
    ASSERT_EQ(ack.size(), 30u);
    EXPECT_EQ(ack[2], 7);
    EXPECT_EQ(ack[3], 'A');
    EXPECT_EQ(np::GetU32(&ack[4]), 3u) << "the frame just delivered";
    ASSERT_TRUE(WaitUntil([&] { return frames_.count() == 1; }, 500));
    EXPECT_EQ(frames_.Frames()[0].bytes.size(), 400u);
}

TEST_F(HandCamera, IsolatedOversizeDatagramsAreDroppedAStreamOfThemEndsIt) {
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    const Bytes big(16 + 1408 + 1, 0x42);
    for (int i = 0; i < 3; ++i) SendToEngine(big);
    for (uint32_t p = 0; p < 4; ++p) SendToEngine(DataPacket(1, p, 4));
    ASSERT_TRUE(WaitUntil([&] { return frames_.count() == 1; }, 500));
    EXPECT_EQ(camera_->engine()->oversize(), 3u);
    EXPECT_FALSE(camera_->engine()->failed());

    for (int i = 0; i < 120; ++i) {
        SendToEngine(big);
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WaitUntil([&] { return events_.Saw(0x80000002); }, 1000));
    EXPECT_TRUE(camera_->engine()->failed());
    ASSERT_TRUE(WaitUntil([&] { return !camera_->engine()->receiving(); }, 500));
    EXPECT_FALSE(ReceiveType('T').empty()) << "the thread ended by itself and said so";
    EXPECT_EQ(camera_->deleng(), S_OK) << "the engine stays attached until dropped";
}

TEST_F(HandCamera, AClosedCameraHearsNoEvents) {
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    camera_->SetSid(0);
    const Bytes big(16 + 1408 + 1, 0x42);
    for (int i = 0; i < 150; ++i) SendToEngine(big);
    ASSERT_TRUE(WaitUntil([&] { return camera_->engine()->failed(); }, 1000));
    EXPECT_TRUE(events_.Events().empty());
}

}  // namespace
}  // namespace vandrel
