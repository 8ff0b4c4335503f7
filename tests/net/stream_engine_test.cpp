// The frame stream end to end: a simulated camera streaming to the engine of
// a camera opened on loopback, with each fault the camera can inject; and a
// camera played by hand for the packets the engine sends and its limits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/command_ids.h"
#include "tests/net/hand_camera.h"
#include "tests/net/session_fixture.h"
#include "tests/net/sim/host_client.h"

namespace vandrel {
namespace {

using nettest::WaitUntil;
namespace np = netproto;

// Twelve frames must stay above the restartAfter of 6 in NumberingRestarts, or the stream could be
// stopped before the new numbering shows up among the delivered frames.
constexpr size_t kFramesWanted = 12;

// The rows below fill this by position, so a new field belongs at the end with a default; put in
// the middle, it would shift the meaning of the flags in the rows.
struct FaultCase {
    const char* name;
    netsim::StreamFaults faults;
    bool restarts = false;   // frame numbers start again
    bool asksAgain = false;  // packets must have been asked for again
    uint8_t hsizeCode = 0;
    ReceivePath path = ReceivePath::kRingWhenAllowed;
};

// Lets a table row change just the faults it names and keep the defaults of the rest. The lambdas
// capture nothing, so they convert to a plain function pointer, which also fixes the type of their
// auto parameter.
netsim::StreamFaults Faults(void (*set)(netsim::StreamFaults&)) {
    netsim::StreamFaults f;
    set(f);
    return f;
}

// A frame of 640 x 480 = 307200 bytes, cut into payloads of 1408, makes 219 packets, numbered 0 to
// 218. A burst of 9 from 210 thus takes the end of the frame, where no later packet of the same
// frame reveals the gap, while 100 to 119 lie inside it.
const FaultCase kFaultCases[] = {
    {"Clean", {}},
    {"RandomLoss", Faults([](auto& f) { f.lossRate = 0.02, f.seed = 3; }), false, true},
    {"Reordered", Faults([](auto& f) {
         // Nothing is lost here, yet a request is expected: packet 2 arriving right after 0 leaves
         // 1 as a gap, which is asked for before it comes.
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

// Streams with one fault switched on, stops the engine, and only then inspects what was recorded:
// size, content and numbering of the frames first, the statistics last.
TEST_P(StreamFaults, EveryFrameDeliveredIsWholeAndInOrder) {
    const FaultCase& c = GetParam();
    GDesc desc = netsim::MinimalDescription();
    // The header size is part of the camera's description, so it has to be set before Discover
    // reads it.
    desc.hsizeCode = c.hsizeCode;
    Discover(desc);
    if (HasFatalFailure() || IsSkipped()) return;
    const std::vector<uint8_t> answer = Open();
    ASSERT_FALSE(answer.empty());
    // Faults and receive path are both set before StartStream, so that they hold from the first
    // packet on.
    camera->SetStreamFaults(c.faults);
    gcam->SetReceivePath(c.path);
    StartStream();
    if (HasFatalFailure()) return;
    // Only the socket can be insisted on. With kRingWhenAllowed the path depends on the rights of
    // the process, so that case asserts nothing.
    if (c.path == ReceivePath::kSocket) {
        EXPECT_FALSE(gcam->engine()->readsRing());
    }
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= kFramesWanted; }, 8000))
        << frames.count() << " frames";
    // Dropping the engine joins the receive thread. Without this the frame list and the counters
    // could still grow while they are compared below.
    gcam->deleng();

    const size_t pixels = 640 * 480;
    // Starts at 0 so that a first frame numbered 1 or more does not count as a restart.
    uint32_t previous = 0;
    int restarts = 0;
    for (const auto& f : frames.Frames()) {
        ASSERT_TRUE(f.ordered) << "frame " << f.number;
        ASSERT_EQ(f.bytes.size(), pixels) << "frame " << f.number;
        // A step of 61 checks 5037 of the 307200 bytes, about 23 in each 1408-byte payload, so a
        // missing or misplaced packet shows without comparing every byte. The pattern depends on
        // the frame number too, which exposes data left from another frame.
        for (size_t i = 0; i < pixels; i += 61)
            ASSERT_EQ(f.bytes[i], netsim::PatternByte(f.number, i))
                << "frame " << f.number << " byte " << i;
        // Equal numbers count as well, so a frame delivered twice fails the cases that expect no
        // restart.
        if (f.number <= previous) ++restarts;
        previous = f.number;
    }
    if (c.restarts)
        EXPECT_GE(restarts, 1) << "the engine followed the new numbering";
    else
        EXPECT_EQ(restarts, 0) << "frame numbers only grow";
    StatsRecord stats;
    // The 'T' record can still be read after the engine is gone, unlike 'S', which the drop test
    // below expects to fail. The 32 is the record's length in bytes.
    ASSERT_EQ(gcam->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_EQ(stats.totalframe, frames.count());
    // Without a fault the engine may still ask again when packets come late
    // on a loaded machine; what counts is that every frame came whole.
    if (c.asksAgain) {
        // Checks both ends: the engine counted packets as missing, and its requests really reached
        // the camera.
        EXPECT_GT(stats.lost, 0u);
        EXPECT_GT(camera->LostRequests(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Camera, StreamFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same through the UDP socket, the way of a process that may not open a
// packet ring.
std::vector<FaultCase> ThroughTheSocket() {
    std::vector<FaultCase> cases(std::begin(kFaultCases), std::end(kFaultCases));
    for (FaultCase& c : cases) c.path = ReceivePath::kSocket;
    return cases;
}

// ValuesIn copies the elements, so the temporary vector may go away once the suite is registered.
INSTANTIATE_TEST_SUITE_P(Socket, StreamFaults, ::testing::ValuesIn(ThroughTheSocket()),
                         [](const auto& info) { return std::string(info.param.name); });

class StreamControls : public nettest::CameraSession {};

TEST_F(StreamControls, PauseDropsFramesUntilResumed) {
    OpenSession();
    if (HasFatalFailure() || IsSkipped()) return;
    StartStream();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= 3; }, 2000));
    EXPECT_EQ(gcam->put(cmdid::kPause, 1, 90, false), S_OK);
    // Gives a frame already on its way time to arrive before the count is taken; the 300 ms after
    // it must then add none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t paused = frames.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frames.count(), paused) << "the camera still sends; the engine drops";
    EXPECT_EQ(gcam->put(cmdid::kPause, 0, 90, false), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= paused + 3; }, 2000));
    EXPECT_EQ(gcam->put(cmdid::kFlush, 0, 90, false), S_OK);
    EXPECT_EQ(gcam->put(cmdid::kWaitPercent, 0, 90, false), S_OK);
    // Polled because the test does not rely on the engine having taken the value by the time put
    // returns.
    ASSERT_TRUE(WaitUntil([&] { return gcam->engine()->waitPercent() == 0; }, 500));
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= paused + 6; }, 2000));
}

TEST_F(StreamControls, NoFrameArrivesAfterTheEngineWasDropped) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_FALSE(Open().empty());
    std::atomic<int> inside{0};
    // Holding each call for 30 ms makes it likely that deleng comes while the callback is running,
    // which is the moment this test is about.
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
using nettest::HandCamera;

TEST_F(HandCamera, TheStartPacketCarriesTheSetupAndIsRepeatedUntilDataFlows) {
    ASSERT_EQ(camera_->neweng(1, 4, RoiRect{16, 8, 336, 248}), S_OK);
    const Bytes start = ReceiveFromEngine();
    ASSERT_EQ(start.size(), 30u);
    // Bytes 8 to 15 hold the region as little-endian 16-bit pairs, offset then size: x 16, width
    // 336 - 16 = 320 (64 + 1 x 256), y 8, height 248 - 8 = 240.
    const uint8_t expected[16] = {'X', 'W', 7, 'S', 1, 1, 1, 0, 16, 0, 64, 1, 8, 0, 240, 0};
    EXPECT_EQ(std::memcmp(start.data(), expected, sizeof expected), 0);
    for (size_t i = 16; i < 30; ++i) EXPECT_EQ(start[i], 0);
    int repeats = 0;
    while (!ReceiveFromEngine(60).empty()) {
        if (++repeats == 3) break;
    }
    EXPECT_EQ(repeats, 3) << "repeated while nothing arrives";
    // One packet of a two-packet frame is enough to end the repeats; the frame need not be
    // complete.
    SendToEngine(DataPacket(1, 0, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Empties the socket of start packets sent before the data arrived, so that the wait below
    // sees only new ones.
    while (!ReceiveFromEngine(0).empty()) {
    }
    EXPECT_TRUE(ReceiveFromEngine(100).empty()) << "no more once data came";
    ASSERT_EQ(camera_->deleng(), S_OK);
    const Bytes stop = ReceiveType('T');
    ASSERT_EQ(stop.size(), 30u);
    // The comparison begins at byte 4 because byte 3, the type letter, is 'T' here and 'S' in the
    // start packet.
    EXPECT_EQ(std::memcmp(stop.data() + 4, expected + 4, 12), 0) << "the start packet's fields";
}

TEST_F(HandCamera, AcksAndLossRequestsAreBroadcastToTheStreamPort) {
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    SendToEngine(DataPacket(3, 0, 4));
    // Packet 3 after 0 leaves 1 and 2 missing, and one request covers the whole run: frame, first
    // and last packet at offsets 4, 8 and 12.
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
    // One byte more than the 16-byte header and 1408-byte payload, the smallest datagram that is
    // too long.
    const Bytes big(16 + 1408 + 1, 0x42);
    for (int i = 0; i < 3; ++i) SendToEngine(big);
    for (uint32_t p = 0; p < 4; ++p) SendToEngine(DataPacket(1, p, 4));
    ASSERT_TRUE(WaitUntil([&] { return frames_.count() == 1; }, 500));
    EXPECT_EQ(camera_->engine()->oversize(), 3u);
    EXPECT_FALSE(camera_->engine()->failed());

    for (int i = 0; i < 120; ++i) {
        SendToEngine(big);
        // Short breaks let the receive thread keep up; sent in one go, some datagrams could be
        // lost in a full socket buffer and never be counted.
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WaitUntil([&] { return events_.Saw(0x80000002); }, 1000));
    // Asserted without a wait, so the engine has to set this flag before it raises the event seen
    // above. The end of the thread may come later and is polled.
    EXPECT_TRUE(camera_->engine()->failed());
    ASSERT_TRUE(WaitUntil([&] { return !camera_->engine()->receiving(); }, 500));
    EXPECT_FALSE(ReceiveType('T').empty()) << "the thread ended by itself and said so";
    EXPECT_EQ(camera_->deleng(), S_OK) << "the engine stays attached until dropped";
}

TEST_F(HandCamera, AClosedCameraHearsNoEvents) {
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    // A session id of 0 stands for the closed camera. The engine still fails as in the test
    // before, but must not report it.
    camera_->SetSid(0);
    const Bytes big(16 + 1408 + 1, 0x42);
    for (int i = 0; i < 150; ++i) SendToEngine(big);
    ASSERT_TRUE(WaitUntil([&] { return camera_->engine()->failed(); }, 1000));
    EXPECT_TRUE(events_.Events().empty());
}

}  // namespace
}  // namespace vandrel
