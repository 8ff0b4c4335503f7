// The simulated camera's frame stream, received by hand.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
#include "tests/net/sim/host_client.h"

namespace nettest {
namespace {

constexpr uint8_t kSid = 9;

// What arrived on the data socket, in order.
struct Received {
    // The payload pointers in here lead into raw, so both belong together and have to live equally
    // long.
    std::vector<StreamDatagram> datagrams;
    std::vector<Bytes> raw;  // owns the bytes the datagrams point into

    // Keeps arrival order and duplicates, which the reorder and duplicate checks depend on. The
    // pointers hold only while this Received exists.
    std::vector<const StreamDatagram*> Data(uint32_t frame) const {
        std::vector<const StreamDatagram*> out;
        for (const StreamDatagram& d : datagrams)
            if (d.data && d.frame == frame) out.push_back(&d);
        return out;
    }
    std::vector<uint32_t> Controls(uint8_t type) const {
        std::vector<uint32_t> frames;
        for (const StreamDatagram& d : datagrams)
            if (!d.data && d.type == type) frames.push_back(d.frame);
        return frames;
    }
};

// Tests call Start themselves because some need a changed description. Frames flow once both the
// stream start and the first push (0x10000002) have been sent, in either order, so faults and
// settings meant for frame 1 go in before the second of them.
class SimStream : public ::testing::Test {
  protected:
    void Start(vandrel::GDesc desc = netsim::MinimalDescription()) {
        REQUIRE_PRIVATE_NETWORK();
        camera = StartCamera(2, "STREAMCAM", desc);
        ASSERT_TRUE(camera);
        host = std::make_unique<HostClient>(*camera);
        // Classify needs the header size that the description announces, so it is set before any
        // stream datagram is read.
        hsize = vandrel::HeaderSizeOf(desc.hsizeCode);
        const Bytes ok = host->Open(kSid);
        ASSERT_GE(ok.size(), 4u);
    }
    void Put(uint32_t para, uint32_t value) {
        // The number goes up before each use, so no two requests of a test share one, even across
        // repeated calls of Start.
        const Bytes r = host->Ask(WithWords(Command(kSid, 'P', ++seq, para), value));
        ASSERT_FALSE(r.empty()) << std::hex << para;
    }
    // Stops after the given number of 'A' controls, which follow a frame's data, or at the
    // deadline with whatever has arrived. An 'A' for frame 0, sent while the camera waits for a
    // trigger, counts too. The deadline is checked between reads, so the call can overrun it by
    // one 50 ms wait.
    Received CollectFrames(size_t frames, int timeoutMs = 2000) {
        Received r;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t acks = 0;
        while (acks < frames && std::chrono::steady_clock::now() < deadline) {
            Bytes d = Receive(host->data.fd(), 50);
            if (d.empty()) continue;
            r.raw.push_back(std::move(d));
            const StreamDatagram s = Classify(r.raw.back(), hsize);
            acks += !s.data && s.type == 'A';
        }
        // The kept views are made only once raw has stopped growing; the one in the loop serves
        // just for counting.
        for (const Bytes& b : r.raw) r.datagrams.push_back(Classify(b, hsize));
        return r;
    }
    // Every payload byte of a frame equals the pattern at its place.
    static void ExpectPattern(const std::vector<const StreamDatagram*>& packets, uint32_t frame,
                              uint32_t payload, size_t pixelBytes) {
        for (const StreamDatagram* p : packets) {
            // A packet's place comes from its index, not its arrival: with 4000-byte payloads
            // packet 19 starts at byte 76000. Bytes from pixelBytes on, such as a trailer, are not
            // compared.
            const size_t base = size_t{p->index} * payload;
            for (size_t i = 0; i < p->payloadLength && base + i < pixelBytes; ++i)
                ASSERT_EQ(p->payload[i], netsim::PatternByte(frame, base + i))
                    << "frame " << frame << " packet " << p->index << " byte " << i;
        }
    }

    std::unique_ptr<netsim::SimCamera> camera;
    std::unique_ptr<HostClient> host;
    uint32_t hsize = 16;
    uint32_t seq = 100;
};

TEST_F(SimStream, FramesBeginWithTheFirstPushAndCarryThePattern) {
    Start();
    host->StartStream(kSid, 1, false, 2);  // 320 x 240, 8-bit, 4000-byte payload
    host->StartStream(kSid, 1, false, 2);  // repeated "S" changes nothing
    // The stream has been started twice by now, yet it must stay silent until the push.
    EXPECT_TRUE(Receive(host->data.fd(), 150).empty()) << "nothing before the first push";
    Put(0x10000002, 1);
    const Received r = CollectFrames(2);
    const std::vector<uint32_t> acks = r.Controls('A');
    ASSERT_GE(acks.size(), 2u);
    EXPECT_EQ(acks[0], 1u);
    EXPECT_EQ(acks[1], 2u);
    for (uint32_t frame : {1u, 2u}) {
        const auto packets = r.Data(frame);
        // 76800 / 4000 = 19.2, so there are 19 full packets and a last one of 800 bytes.
        ASSERT_EQ(packets.size(), 20u) << "76800 bytes in 4000-byte payloads";
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i]->index, i);
            EXPECT_EQ(packets[i]->count, 20u);
            EXPECT_EQ(packets[i]->payloadLength,
                      i + 1 < packets.size() ? 4000u : 76800u - 19 * 4000);
        }
        ExpectPattern(packets, frame, 4000, 76800);
    }
    // Two "S" packets went out, but the second found the stream running and was not counted.
    EXPECT_EQ(camera->StreamStarts(), 1u);
    host->StopStream(kSid);
    ASSERT_TRUE(WaitUntil([&] { return !camera->Streaming(); }, 500));
}

TEST_F(SimStream, RegionWideSamplesAndTheLongHeader) {
    vandrel::GDesc desc = netsim::MinimalDescription();
    // Code 1 selects the 18-byte header; the default description uses 16 bytes.
    desc.hsizeCode = 1;
    Start(desc);
    Put(0x10000002, 1);
    host->StartStream(kSid, 0, true, 1, 100, 50);  // 100 x 50, 2 bytes a sample, 1408 payload
    const Received r = CollectFrames(1);
    const auto packets = r.Data(1);
    // 100 x 50 x 2 = 10000 bytes: seven payloads of 1408 make 9856, and the eighth carries the
    // remaining 144.
    ASSERT_EQ(packets.size(), 8u) << "10000 bytes in 1408-byte payloads";
    EXPECT_EQ(r.raw.front().size(), 18u + 1408) << "two filler bytes before the header";
    ExpectPattern(packets, 1, 1408, 10000);
}

TEST_F(SimStream, TrailerCarriesTheFrameInformation) {
    vandrel::GDesc desc = netsim::MinimalDescription();
    desc.extrabytes = 16;
    // The second number of each pair is the field's distance from the end of the frame: 16 bytes
    // back for field 0, 8 bytes back for field 2.
    desc.frameinfo = {{0, 16}, {2, 8}};
    Start(desc);
    // Set before the stream starts, so that frame 1 already reports this exposure.
    Put(11, 4321);
    Put(0x10000002, 1);
    host->StartStream(kSid, 1, false, 0);  // 8000-byte payload
    const Received r = CollectFrames(1);
    const auto packets = r.Data(1);
    ASSERT_EQ(packets.size(), 10u) << "76800 + 16 bytes";
    const StreamDatagram* last = packets.back();
    // The trailer adds to the pixel bytes without a packet of its own: 76816 - 72000 leaves 4816
    // bytes in the last one.
    ASSERT_EQ(last->payloadLength, 76816u - 9 * 8000);
    const uint8_t* end = last->payload + last->payloadLength;
    EXPECT_EQ(np::GetU32(end - 16), 1u) << "sequence number";
    EXPECT_EQ(np::GetU32(end - 8), 4321u) << "exposure time";
}

TEST_F(SimStream, TriggerModeSendsOnlyTheTriggeredFrames) {
    Start();
    // 0x2028 switches the trigger mode on; 0x2029 below then asks for as many frames as its value
    // says.
    Put(0x2028, 1);
    Put(0x10000002, 1);
    host->StartStream(kSid, 1, false, 0);
    // No frame without a trigger, but the stream shows it is alive.
    const Received waiting = CollectFrames(1, 900);
    EXPECT_TRUE(waiting.Data(0).empty() && waiting.Data(1).empty());
    EXPECT_EQ(waiting.Controls('A'), (std::vector<uint32_t>{0}));
    Put(0x2029, 2);
    const Received r = CollectFrames(2, 600);
    EXPECT_EQ(r.Data(1).size(), 10u);
    EXPECT_EQ(r.Data(2).size(), 10u);
    EXPECT_TRUE(r.Data(3).empty());
    // Leaves time for a third frame to go out, should the camera send more than the two asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(camera->FramesSent(), 2u);
}

TEST_F(SimStream, PauseHoldsTheStream) {
    Start();
    Put(0x10000002, 1);
    host->StartStream(kSid, 1, false, 0);
    ASSERT_FALSE(CollectFrames(1).Controls('A').empty());
    Put(8, 1);
    // A frame already under way may still finish after the pause is answered, so the count is
    // taken only after this wait and the draining below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reads until 30 ms pass without a datagram. An 'A' left in the socket would satisfy the last
    // check even if the stream never resumed.
    while (!Receive(host->data.fd(), 30).empty()) {
    }
    const uint32_t sent = camera->FramesSent();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(camera->FramesSent(), sent);
    Put(8, 0);
    EXPECT_FALSE(CollectFrames(1).Controls('A').empty());
}

TEST_F(SimStream, LostPacketsAreSentAgainOrTheFrameIsDropped) {
    Start();
    netsim::StreamFaults faults;
    // Packets 3, 4, 5 and 6 of the 20 are held back, which leaves 16.
    faults.burstStart = 3;
    faults.burstLength = 4;
    camera->SetStreamFaults(faults);
    Put(0x10000002, 1);
    host->StartStream(kSid, 1, false, 2);
    const Received first = CollectFrames(1);
    std::set<uint32_t> got;
    for (const StreamDatagram* p : first.Data(1)) got.insert(p->index);
    EXPECT_EQ(got.size(), 16u);
    for (uint32_t i = 3; i < 7; ++i) EXPECT_FALSE(got.count(i)) << i;

    host->Lost(kSid, 1, 3, 6);
    std::set<uint32_t> resent;
    // New frames keep arriving between the resent packets, so only data of frame 1 counts. The
    // limit of 200 reads ends the loop if the packets never come.
    for (int i = 0; i < 200 && resent.size() < 4; ++i) {
        const Bytes d = Receive(host->data.fd(), 50);
        const StreamDatagram s = Classify(d, hsize);
        if (s.data && s.frame == 1) resent.insert(s.index);
    }
    EXPECT_EQ(resent, (std::set<uint32_t>{3, 4, 5, 6}));
    ASSERT_TRUE(WaitUntil([&] { return camera->LostRequests() == 1; }, 500));

    // A frame long gone: "D" for it.
    host->Lost(kSid, 100000, 0, 1);
    bool dropped = false;
    for (int i = 0; i < 400 && !dropped; ++i) {
        const StreamDatagram s = Classify(Receive(host->data.fd(), 50), hsize);
        dropped = !s.data && s.type == 'D' && s.frame == 100000;
    }
    EXPECT_TRUE(dropped);
}

TEST_F(SimStream, InjectedStreamFaults) {
    struct Case {
        const char* what;
        netsim::StreamFaults faults;
        // Checks hold for the first frames of a new stream, since each case gets a fresh camera
        // whose frames count from 1.
        std::function<void(const Received&)> check;
    };
    netsim::StreamFaults reorder;
    reorder.order = {0, 2, 3, 1};
    netsim::StreamFaults duplicates;
    duplicates.duplicates = true;
    netsim::StreamFaults countChange;
    countChange.countChangeAt = 10;
    netsim::StreamFaults restart;
    // After two frames the numbering begins again at 1, giving 1, 2, 1, 2; this is why the loop
    // below collects four frames.
    restart.restartAfter = 2;
    netsim::StreamFaults quiet;
    quiet.noControl = true;
    netsim::StreamFaults oversize;
    oversize.oversize = true;
    netsim::StreamFaults five;
    five.interleaveFive = true;
    netsim::StreamFaults loss;
    // A quarter of 20 packets lost leaves about 15. The bounds are kept wide, and the seed is
    // fixed to make the loss repeatable.
    loss.lossRate = 0.25;
    loss.seed = 7;
    const Case cases[] = {
        {"reorder", reorder,
         [](const Received& r) {
             const auto p = r.Data(1);
             ASSERT_GE(p.size(), 4u);
             EXPECT_EQ(p[0]->index, 0u);
             EXPECT_EQ(p[1]->index, 2u);
             EXPECT_EQ(p[2]->index, 3u);
             EXPECT_EQ(p[3]->index, 1u);
         }},
        {"duplicates", duplicates, [](const Received& r) { EXPECT_EQ(r.Data(1).size(), 40u); }},
        {"count change", countChange,
         [](const Received& r) {
             for (const StreamDatagram* p : r.Data(1))
                 EXPECT_EQ(p->count, p->index < 10 ? 20u : 21u);
         }},
        {"restart", restart,
         [](const Received& r) {
             const std::vector<uint32_t> acks = r.Controls('A');
             ASSERT_GE(acks.size(), 4u);
             EXPECT_EQ(std::vector<uint32_t>(acks.begin(), acks.begin() + 4),
                       (std::vector<uint32_t>{1, 2, 1, 2}));
         }},
        {"no control", quiet,
         [](const Received& r) {
             EXPECT_TRUE(r.Controls('A').empty());
             EXPECT_FALSE(r.Data(1).empty());
         }},
        {"oversize", oversize,
         [](const Received& r) {
             size_t longest = 0;
             for (const Bytes& b : r.raw) longest = std::max(longest, b.size());
             // Longer than the 16-byte header plus the 4000-byte payload that the stream start
             // asked for.
             EXPECT_GT(longest, 16u + 4000);
         }},
        {"five frames in flight", five,
         [](const Received& r) {
             std::vector<uint32_t> firstFrames;
             for (const StreamDatagram& d : r.datagrams)
                 if (d.data && firstFrames.size() < 5) firstFrames.push_back(d.frame);
             // The first five data packets belong to five different frames, so a receiver has to
             // keep all of them open at once.
             EXPECT_EQ(firstFrames, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
         }},
        {"random loss", loss,
         [](const Received& r) {
             const size_t got = r.Data(1).size();
             EXPECT_LT(got, 20u);
             EXPECT_GT(got, 5u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        camera->SetStreamFaults(c.faults);
        Put(0x10000002, 1);
        host->StartStream(kSid, 1, false, 2);
        const Received r =
            CollectFrames(c.faults.noControl ? 100 : 4, c.faults.noControl ? 300 : 2000);
        c.check(r);
        // Start builds the new camera before the assignment would destroy the old one, so the old
        // one has to go first to free its address and ports.
        camera.reset();
        host.reset();
    }
}

TEST_F(SimStream, PacingSpreadsAFrameOverItsBitTime) {
    Start();
    netsim::StreamFaults paced;
    // 76800 x 8 = 614400 bits at 50 million a second take 12.3 ms, so three frames need about 37
    // ms; the bound of 30 leaves some slack.
    paced.pacingBitsPerSecond = 50'000'000;  // 76800 bytes: about 12 ms a frame
    camera->SetStreamFaults(paced);
    Put(0x10000002, 1);
    // Taken before the "S", since the push has already been sent and frames may begin as soon as
    // the start arrives.
    const auto start = std::chrono::steady_clock::now();
    host->StartStream(kSid, 1, false, 2);
    const Received r = CollectFrames(3);
    EXPECT_GE(r.Controls('A').size(), 3u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30))
        << "three paced frames take at least their bit time";
}

}  // namespace
}  // namespace nettest
