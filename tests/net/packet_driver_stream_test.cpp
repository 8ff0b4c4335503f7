// A stream engine on loopback whose stream the scripted packet driver of
// sim/win carries: the test plays the driver, writing the camera's datagrams
// into the pool the engine handed it and reporting the frame. A frame so
// delivered must reach the camera side exactly as the same datagrams read
// from the socket; the driver's counters feed the statistics and the stream
// supervision; the status word says which path runs; the controls reach the
// driver; and a driver that cannot be used leaves the stream to the sockets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "net/command_ids.h"
#include "net/stream_driver.h"
#include "sim/win/fake_services.h"
#include "tests/net/hand_camera.h"
#include "win/packet_driver_stream.h"

namespace vandrel {
namespace {

using nettest::Bytes;
using nettest::WaitUntil;
using win::BindRecord;
using win::BYTE;
using win::DWORD;
namespace np = netproto;

const win::WideString kDriverPath = win::kPacketDriverPath;
// Three full packets and a last one of 300 bytes make a frame of 3 * 1408 + 300 = 4524 bytes, so
// the short final packet is exercised in each delivery.
constexpr uint32_t kPayload = 1408;
constexpr uint32_t kPackets = 4;

// Copies the words in the machine's own byte order, four bytes each, which is how SentControl can
// compare a recorded control input with a whole vector.
std::vector<BYTE> Words(std::initializer_list<uint32_t> words) {
    std::vector<BYTE> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

// The fields not passed in get fixed values, and the record is copied whole, so the answer has
// exactly the size of a StatisticsRecord.
std::vector<BYTE> StatisticsBytes(uint64_t recv, uint32_t totalframe, uint32_t ack) {
    win::StatisticsRecord r{recv, 2, totalframe, 1, ack, 0};
    std::vector<BYTE> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

// How the driver answers the engine's open, checks and bind.
struct DriverScript {
    // The defaults describe a driver that accepts the stream. The cases below fill these fields by
    // position, so their order matters: {true, 1, 0, 31} leaves the select good and sets only
    // bindError.
    bool installed = true;
    uint32_t major = 1;
    DWORD selectError = 0;
    DWORD bindError = 0;
};

// Adds a scripted driver to the hand-played camera. A test normally calls Script, then starts the
// stream with neweng, then plays the driver through queued answers and inspects what the engine
// sent with Controls, SentBind and SentControl.
class PacketDriverStream : public nettest::HandCamera {
  protected:
    void SetUp() override {
        HandCamera::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        NewMachine();
    }
    void TearDown() override {
        HandCamera::TearDown();
        // The maker was built on machine_'s fakes, so it is taken away while they still exist;
        // machine_ itself goes later, with the fixture.
        SetStreamDriverMaker(nullptr);
    }

    // Fresh fakes for the next stream (none may be running).
    void NewMachine() {
        // The old maker is removed before the fakes it was built on are destroyed, and a new one
        // is set only after the new fakes stand.
        SetStreamDriverMaker(nullptr);
        machine_.reset();  // one set of fakes at a time
        machine_ = std::make_unique<winsim::FakeWinServices>();
        SetStreamDriverMaker(win::PacketDriverMaker(machine_->devices, machine_->events));
    }
    void Script(const DriverScript& s) {
        // Without the device there is nothing to answer for, so an absent driver is scripted by
        // adding nothing at all.
        if (!s.installed) return;
        machine_->devices.AddDevice(kDriverPath);
        machine_->devices.AnswerControl(kDriverPath, win::kDriverSelectAdapter,
                                        {s.selectError, {}});
        // The first word is the interface version that the "interface 2" case changes; the second
        // stays 3 in every case.
        machine_->devices.AnswerControl(kDriverPath, win::kDriverVersion, {0, Words({s.major, 3})});
        machine_->devices.AnswerControl(kDriverPath, win::kDriverBind, {s.bindError, {}});
        // The standing answer to a report request succeeds with no bytes, so it carries no frame.
        // Frames and fatal statuses come from answers a test queues with QueueControlAnswer.
        machine_->devices.AnswerControl(kDriverPath, win::kDriverReport, {0, {}});
        machine_->devices.AnswerControl(kDriverPath, win::kDriverRelease, {0, {}});
        machine_->devices.AnswerControl(kDriverPath, win::kDriverControl, {0, {}});
        AnswerStatistics(0, 0, 0);
    }
    void AnswerStatistics(uint64_t recv, uint32_t totalframe, uint32_t ack) {
        machine_->devices.AnswerControl(kDriverPath, win::kDriverStatistics,
                                        {0, StatisticsBytes(recv, totalframe, ack)});
    }
    // A camera with a header of `hsize` bytes (18: the offset flag).
    void UseHeader(uint32_t hsize) {
        // Builds a new camera, so the session number and both callbacks must be set again, and any
        // change to desc_ must come before this call. The events_ and frames_ recorders are shared
        // with the earlier camera and keep what they hold.
        desc_.hsizeCode = hsize == 18 ? 1 : 0;
        camera_ = std::make_shared<GCam>(std::make_shared<GAdapter>(nettest::LoopbackAdapter()),
                                         hsize, kPayload, desc_);
        camera_->SetSid(7);
        camera_->SetEventCallback(events_.Callback());
        camera_->SetFrameCallback(frames_.Callback());
    }
    // The frame's datagrams: the stream header after `hsize - 16` bytes, and
    // a payload of a pattern per frame and packet.
    std::vector<Bytes> Datagrams(uint32_t frame, uint32_t hsize) const {
        std::vector<Bytes> all;
        // The stream header begins at byte 0 of a 16-byte header and at byte 2 of an 18-byte one;
        // the payload starts at hsize in both.
        const size_t h0 = hsize - np::kStreamHeader;
        for (uint32_t p = 0; p < kPackets; ++p) {
            const size_t payload = p + 1 < kPackets ? kPayload : 300;
            Bytes d(hsize + payload, 0);
            // The third byte is the session number, the same 7 that UseHeader gives the camera.
            d[h0] = 'X', d[h0 + 1] = 'W', d[h0 + 2] = 7;
            np::PutU32(&d[h0 + 4], frame);
            np::PutU32(&d[h0 + 8], p);
            np::PutU32(&d[h0 + 12], kPackets);
            // The sum is cut to a byte: frame 9, packet 1, byte 0 gives 279 + 7 = 286, stored as
            // 30. Neighbouring packets thus differ, and swapped or misplaced payloads show up in
            // the byte comparison.
            for (size_t i = 0; i < payload; ++i)
                d[hsize + i] = static_cast<uint8_t>(frame * 31 + p * 7 + i);
            all.push_back(std::move(d));
        }
        return all;
    }
    std::vector<std::pair<DWORD, std::vector<BYTE>>> Controls() const {
        return machine_->devices.Controls(kDriverPath);
    }
    // Looks through the controls recorded so far for one with exactly these two words. A false
    // result can mean "not yet" when the engine sends it from its own thread, so such checks are
    // wrapped in WaitUntil.
    bool SentControl(uint32_t id, uint32_t value) const {
        for (const auto& [code, input] : Controls())
            if (code == win::kDriverControl && input == Words({id, value})) return true;
        return false;
    }
    // If several binds were sent the last one counts. With none of the right size the record stays
    // all zero, which DeliverThroughDriver catches by its null pool.
    BindRecord SentBind() const {
        BindRecord record{};
        for (const auto& [code, input] : Controls())
            if (code == win::kDriverBind && input.size() == sizeof record)
                std::memcpy(&record, input.data(), sizeof record);
        return record;
    }
    // Plays the driver: the datagrams written into buffers of the pool the
    // engine bound (from buffer `first` on, as the driver picks them), then
    // the frame reported.
    void DeliverThroughDriver(uint32_t frame, const std::vector<Bytes>& datagrams, uint32_t hsize,
                              uint32_t first = 5) {
        // The engine and the fake driver share one process, so the pool address in the bind record
        // can be turned back into a pointer and written through directly.
        const BindRecord bind = SentBind();
        ASSERT_NE(bind.pool, 0u);
        auto* pool = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(bind.pool));
        // The report is sized for the bind's maxnum, so a frame must not have more datagrams than
        // that. Its head says one frame is present, then gives the frame number and the packet
        // count.
        std::vector<BYTE> report(win::ReportBytes(bind.maxnum));
        const uint32_t head[4] = {1, 0, frame, static_cast<uint32_t>(datagrams.size())};
        std::memcpy(report.data(), head, sizeof head);
        for (size_t i = 0; i < datagrams.size(); ++i) {
            uint8_t* buffer = pool + (first + i) * bind.bufferSize;
            // The length counts the payload alone, though the whole datagram is copied: the last
            // packet with an 18-byte header copies 318 bytes and reports 300.
            const uint32_t length = static_cast<uint32_t>(datagrams[i].size() - hsize);
            std::memcpy(buffer + win::kPacketPayloadLength, &length, 4);
            std::memcpy(buffer + win::kPacketDatagram, datagrams[i].data(), datagrams[i].size());
            // Packets are named by buffer address, eight bytes each, in packet order. Starting at
            // buffer 5 by default shows that the engine follows the addresses and does not assume
            // the pool's first buffers.
            const uint64_t address = reinterpret_cast<uintptr_t>(buffer);
            std::memcpy(report.data() + win::kReportPackets + 8 * i, &address, 8);
        }
        // Queued last, because the receive loop may pick the report up at once and by then the
        // buffers must be fully written.
        machine_->devices.QueueControlAnswer(kDriverPath, win::kDriverReport,
                                             {0, std::move(report)});
    }
    uint32_t StatusWord() const {
        uint32_t word = 0;
        EXPECT_EQ(camera_->QueryLocal('S', &word, sizeof word), 4);
        return word;
    }

    std::unique_ptr<winsim::FakeWinServices> machine_;
};

// Sends one frame twice through the same camera, first by socket and then by driver, and compares
// the two deliveries byte for byte. Both header sizes are tried, since the offset of the stream
// header differs between them.
TEST_F(PacketDriverStream, AFrameTheDriverReportsArrivesAsTheSameDatagramsReadFromTheSocket) {
    for (const uint32_t hsize : {16u, 18u}) {
        SCOPED_TRACE(hsize);
        machine_->devices.AddDevice(kDriverPath);
        // The device exists but its open is made to fail, which sends the first stream to the
        // sockets; FailOpen with 0 lifts this before the second stream.
        machine_->devices.FailOpen(kDriverPath, 2);
        UseHeader(hsize);
        const std::vector<Bytes> datagrams = Datagrams(9, hsize);
        // frames_ is not emptied between the passes, so the second pass starts with two frames
        // seen and expects its own as the third and fourth.
        const size_t seen = frames_.count();
        // Through the socket first: no driver to open.
        ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
        ASSERT_FALSE(ReceiveType('S').empty());
        EXPECT_FALSE(camera_->engine()->throughDriver());
        EXPECT_EQ(StatusWord(), kPayload);
        for (const Bytes& d : datagrams) SendToEngine(d);
        ASSERT_TRUE(WaitUntil([&] { return frames_.count() == seen + 1; }, 2000));
        ASSERT_EQ(camera_->deleng(), S_OK);

        // Then through the driver.
        machine_->devices.FailOpen(kDriverPath, 0);
        Script({});
        ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
        ASSERT_FALSE(ReceiveType('S').empty()) << "the start datagram still goes on the socket";
        EXPECT_TRUE(camera_->engine()->throughDriver());
        // Bit 16 marks the driver path and the low bits still hold the payload: 1408 + 65536 =
        // 66944.
        EXPECT_EQ(StatusWord(), kPayload | 0x10000);
        ASSERT_NO_FATAL_FAILURE(DeliverThroughDriver(9, datagrams, hsize));
        // The frame has to arrive before deleng, as stopping the stream first could leave the
        // queued report unread.
        ASSERT_TRUE(WaitUntil([&] { return frames_.count() == seen + 2; }, 2000));
        ASSERT_EQ(camera_->deleng(), S_OK);
        EXPECT_FALSE(ReceiveType('T').empty()) << "the stop datagram";

        const auto frames = frames_.Frames();
        ASSERT_EQ(frames.size(), seen + 2);
        const auto& bySocket = frames[seen];
        const auto& byDriver = frames[seen + 1];
        EXPECT_EQ(byDriver.number, 9u);
        EXPECT_TRUE(byDriver.ordered);
        EXPECT_EQ(byDriver.bytes.size(), 3 * kPayload + 300);
        EXPECT_EQ(byDriver.bytes, bySocket.bytes);
        // The socket stream opened no driver, so the recorded controls all belong to the second
        // stream. One release covers the whole frame, not one for each of its four buffers.
        size_t releases = 0;
        for (const auto& control : Controls()) releases += control.first == win::kDriverRelease;
        EXPECT_EQ(releases, 1u) << "the frame's buffers given back once";
        // Fresh fakes start with no recorded controls, so the release count and bind record of the
        // next header size are its own.
        NewMachine();
    }
}

TEST_F(PacketDriverStream, TheBindRecordDescribesThisStreamAndItsDataSocket) {
    Script({});
    // Set before UseHeader, which hands desc_ to the camera's constructor.
    desc_.mac = {0x02, 0xAA, 0, 0, 0, 0x33};
    UseHeader(18);
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_FALSE(ReceiveFromEngine().empty());
    const BindRecord bind = SentBind();
    const sockaddr_in& local = camera_->engine()->localAddress();
    EXPECT_EQ(bind.headerOffsetFlag, 1u);
    EXPECT_EQ(bind.headerLength, 18u);
    EXPECT_EQ(bind.payload, kPayload);
    // With the 18-byte header this is 1408 + 18 = 1426 bytes, header included, while the payload
    // field above leaves the header out.
    EXPECT_EQ(bind.largestDatagram, kPayload + 18);
    EXPECT_EQ(bind.session, 7);
    EXPECT_EQ(bind.waitPercent, 1u);
    const uint8_t cameraIp[4] = {127, 0, 0, 2};
    EXPECT_EQ(std::memcmp(bind.cameraIp, cameraIp, 4), 0);
    // The socket address already holds its address and port in network byte order, so the record's
    // bytes are compared without conversion.
    EXPECT_EQ(std::memcmp(bind.hostIp, &local.sin_addr.s_addr, 4), 0);
    EXPECT_EQ(std::memcmp(bind.hostPort, &local.sin_port, 2), 0);
    // The port stands high byte first; 50000, for example, would be the bytes 195 and 80.
    EXPECT_EQ(bind.cameraPort[0] << 8 | bind.cameraPort[1], desc_.streamPort);
    // The two addresses are in the order an Ethernet header has on a frame coming in: destination
    // first, which is the host's adapter, then source, which is the camera.
    const uint8_t adapterMac[6] = {0x02, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(std::memcmp(bind.inbound, adapterMac, 6), 0) << "the adapter's MAC";
    EXPECT_EQ(std::memcmp(bind.inbound + 6, desc_.mac.data(), 6), 0) << "the camera's MAC";
}

TEST_F(PacketDriverStream, StatisticsAndTheSupervisionReadTheDriversCounters) {
    Script({});
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    camera_->StartStreamSupervision();
    // Changed after supervision began, so the first check below sees the counters move from 0 to
    // these values.
    AnswerStatistics(1000, 12, 5);
    StatsRecord stats;
    ASSERT_EQ(camera_->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_EQ(stats.recv, 1000u);
    EXPECT_EQ(stats.totalframe, 12u);
    EXPECT_EQ(stats.ack, 5u);

    // The ticks are passed in, so no real time has to go by. The checks lie 1600 ms apart, just
    // over the 1.5 s limit: the first two find new counters, and the third finds those of the
    // second and raises event 0x81.
    const uint32_t start = ClockGetTime();
    EXPECT_FALSE(camera_->SuperviseStream(start + 1600)) << "the counter moved: progress";
    AnswerStatistics(2000, 20, 9);
    EXPECT_FALSE(camera_->SuperviseStream(start + 3200)) << "moved again";
    EXPECT_FALSE(events_.Saw(0x81));
    EXPECT_TRUE(camera_->SuperviseStream(start + 4800)) << "standing still past 1.5 s";
    EXPECT_TRUE(events_.Saw(0x81));

    ASSERT_EQ(camera_->deleng(), S_OK);
    // Cleared so that the 2000 below must come from the query and not from the earlier read.
    stats = {};
    ASSERT_EQ(camera_->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_EQ(stats.recv, 2000u) << "the last statistics kept after the stream";
}

TEST_F(PacketDriverStream, ControlsReachTheDriverAndAFlushOnlyThroughTheReceiveLoop) {
    Script({});
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    ASSERT_EQ(camera_->PutValue(cmdid::kWaitPercent, 100, false), S_OK);
    ASSERT_EQ(camera_->PutValue(cmdid::kPause, 1, false), S_OK);
    // These two are checked without waiting, as they have reached the driver when PutValue
    // returns. The flush is left to the receive loop and has to be polled for.
    EXPECT_TRUE(SentControl(cmdid::kWaitPercent, 100));
    EXPECT_TRUE(SentControl(cmdid::kPause, 1));
    EXPECT_EQ(camera_->engine()->waitPercent(), 100u);
    ASSERT_EQ(camera_->PutValue(cmdid::kFlush, 0, false), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return SentControl(cmdid::kFlush, 0); }, 2000));
    const auto controls = Controls();
    size_t flushes = 0;
    for (const auto& control : controls)
        flushes +=
            control.first == win::kDriverControl && control.second == Words({cmdid::kFlush, 0});
    EXPECT_EQ(flushes, 1u) << "one request, one flush";
}

TEST_F(PacketDriverStream, AFatalDriverStatusEndsTheStreamWithCodeOne) {
    Script({});
    ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
    // With a first word of 0 the report carries no frame, and the third word, which holds the
    // frame number in DeliverThroughDriver, is a status. No packet list follows, so 16 bytes are
    // enough.
    const uint32_t fatal[4] = {0, 0, win::kDriverDisabledStatus, 0};
    std::vector<BYTE> report(sizeof fatal);
    std::memcpy(report.data(), fatal, sizeof fatal);
    machine_->devices.QueueControlAnswer(kDriverPath, win::kDriverReport, {0, report});
    ASSERT_TRUE(WaitUntil([&] { return events_.Saw(0x80000001); }, 2000));
    // Waited for separately, because the event can be seen while the receive loop is still on its
    // way out.
    ASSERT_TRUE(WaitUntil([&] { return !camera_->engine()->receiving(); }, 2000));
    EXPECT_TRUE(camera_->engine()->failed());
}

TEST_F(PacketDriverStream, ADriverThatCannotTakeTheStreamLeavesItToTheSockets) {
    struct Case {
        const char* name;
        DriverScript script;
    };
    // Each case spoils one condition and leaves the others good. The last three have a device that
    // can be opened, so they also check that the engine closes it when it turns to the sockets.
    const Case cases[] = {
        {"no driver", {false}},
        {"interface 2", {true, 2}},
        {"another adapter", {true, 1, win::kErrorNotFound}},
        {"bind refused", {true, 1, 0, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
        ASSERT_FALSE(ReceiveType('S').empty());
        EXPECT_FALSE(camera_->engine()->throughDriver());
        EXPECT_EQ(StatusWord(), kPayload);
        EXPECT_EQ(machine_->devices.OpenDevices(), 0u) << "the driver closed again";
        const size_t before = frames_.count();
        for (const Bytes& d : Datagrams(3, 16)) SendToEngine(d);
        EXPECT_TRUE(WaitUntil([&] { return frames_.count() == before + 1; }, 2000));
        ASSERT_EQ(camera_->deleng(), S_OK);
        // Drops this case's device and answers, so that the next case meets only its own script.
        NewMachine();
    }
}

}  // namespace
}  // namespace vandrel
