/*
 * Drives a Reassembler with datagrams built by hand, with no sockets, threads or clock. Each
 * datagram is copied into a slot from the pool and handed to OnDatagram, which calls back into a
 * recording sink with acks, loss requests and whole frames before it returns, so results can be
 * asserted straight after a call. The order of calls stands for the order of arrival. Pool, sink,
 * counters and reassembler live together in one rig per scenario, and comparing the pool's free
 * slots with its capacity shows whether slots were given back.
 */
#include "net/stream_reassembly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "net/geng.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

// Room for exactly two 32-bit numbers, the frame and the packet, which Data writes into each
// payload.
constexpr uint32_t kPayload = 8;

struct DeliveredFrame {
    uint32_t frame = 0;
    std::vector<uint32_t> packets;  // packet numbers in delivery order
    bool payloadsRight = true;      // each payload names its frame and packet
};

class Recorder : public StreamSink {
  public:
    void SendAck(uint32_t frame) override { acks.push_back(frame); }
    void SendLost(uint32_t frame, uint32_t first, uint32_t last) override {
        lost.push_back({frame, first, last});
    }
    // Copies what it needs during the call, because the slots return to the pool afterwards and
    // must not be kept.
    void Deliver(const PacketSlot* const* slots, uint32_t count) override {
        DeliveredFrame f;
        for (uint32_t i = 0; i < count; ++i) {
            const PacketSlot* s = slots[i];
            if (!s) {
                f.packets.push_back(UINT32_MAX);  // a hole
                f.payloadsRight = false;
                continue;
            }
            f.frame = np::GetU32(s->header + 4);
            const uint32_t packet = np::GetU32(s->header + 8);
            f.packets.push_back(packet);
            // The numbers in the payload are compared with those in the header, so a payload read
            // from the wrong offset or with the wrong length is noticed.
            f.payloadsRight &= s->payloadLength == static_cast<int32_t>(kPayload) &&
                               np::GetU32(s->payload) == f.frame &&
                               np::GetU32(s->payload + 4) == packet;
        }
        frames.push_back(f);
    }

    std::vector<uint32_t> Frames() const {
        std::vector<uint32_t> numbers;
        for (const DeliveredFrame& f : frames) numbers.push_back(f.frame);
        return numbers;
    }

    std::vector<uint32_t> acks;
    std::vector<std::array<uint32_t, 3>> lost;
    std::vector<DeliveredFrame> frames;
};

// A reassembler over a pool of its own, fed datagrams built by hand.
class Rig {
  public:
    explicit Rig(uint32_t maxnum = 32, uint32_t hsize = 16)
        : hsize_(hsize), r(pool, sink, stats, hsize) {
        // Enough slots for every basket to be full at once. The 64 spare bytes make room for
        // 30-byte control packets, which are longer than a 16-byte header with its 8-byte payload.
        EXPECT_TRUE(pool.Allocate(Reassembler::kBaskets * maxnum, hsize + kPayload + 64, hsize));
        pool.FreeAll();
        EXPECT_TRUE(r.Init(maxnum));
    }

    void Data(uint32_t frame, uint32_t packet, uint32_t count, bool paused = false) {
        std::vector<uint8_t> d(hsize_ + kPayload, 0xEE);
        // The stream header ends where the payload begins. With hsize 18 it starts at byte 2, and
        // bytes 0 and 1 keep the filler 0xEE, so reading from byte 0 would not find 'X' 'W'.
        uint8_t* h = d.data() + hsize_ - np::kStreamHeader;
        h[0] = 'X';
        h[1] = 'W';
        h[2] = h[3] = 0;
        np::PutU32(h + 4, frame);
        np::PutU32(h + 8, packet);
        np::PutU32(h + 12, count);
        np::PutU32(&d[hsize_], frame);
        np::PutU32(&d[hsize_ + 4], packet);
        Raw(d, paused);
    }
    void Frame(uint32_t frame, uint32_t count) {
        for (uint32_t p = 0; p < count; ++p) Data(frame, p, count);
    }
    void Control(uint8_t type, uint32_t frame) {
        std::vector<uint8_t> c(30, 0);
        c[0] = 'X';
        c[1] = 'W';
        // Byte 3 tells the two kinds apart: a letter here, 0 in a data packet.
        c[3] = type;
        np::PutU32(&c[4], frame);
        Raw(c);
    }
    // Each datagram takes one slot, even one that will be rejected, so a slot that is not given
    // back finally makes Take return null. The bytes must fit the slot, 88 at the default header
    // size.
    void Raw(const std::vector<uint8_t>& bytes, bool paused = false) {
        PacketSlot* slot = pool.Take();
        ASSERT_NE(slot, nullptr) << "slots leaked";
        std::memcpy(slot->packet, bytes.data(), bytes.size());
        r.OnDatagram(slot, bytes.size(), paused);
    }
    // Every slot not held by a basket is back in the pool.
    uint32_t held() const { return pool.capacity() - pool.freeCount(); }

    // Declaration order matters: pool, sink and stats are handed to r's constructor, so they must
    // be built before it and outlive it.
    uint32_t hsize_;
    PacketPool pool;
    Recorder sink;
    StreamStats stats;
    Reassembler r;
};

TEST(Reassembly, OutOfOrderPacketsAskForTheGapOnceAndComplete) {
    Rig rig;
    for (uint32_t p : {0u, 2u, 3u, 1u}) rig.Data(7, p, 4);
    using Lost = std::array<uint32_t, 3>;
    EXPECT_EQ(rig.sink.lost, (std::vector<Lost>{{7, 1, 1}})) << "packet 3 asks nothing";
    EXPECT_EQ(rig.stats.lost.Get(), 1u);
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    EXPECT_EQ(rig.sink.frames[0].packets, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(rig.sink.frames[0].payloadsRight);
    EXPECT_EQ(rig.sink.acks, (std::vector<uint32_t>{7}));
    EXPECT_EQ(rig.r.lastFrame(), 7u);
    EXPECT_EQ(rig.held(), 0u) << "the slots went back after the call";

    Rig gap;
    gap.Data(3, 0, 6);
    // Packet 5 after 0 leaves 1 to 4 missing. That is one request, but the lost counter grows by
    // the four packets.
    gap.Data(3, 5, 6);
    EXPECT_EQ(gap.sink.lost, (std::vector<Lost>{{3, 1, 4}}));
    EXPECT_EQ(gap.stats.lost.Get(), 4u);
    EXPECT_TRUE(gap.sink.frames.empty());
}

TEST(Reassembly, AFrameThatStartsLateAsksForItsBeginning) {
    Rig rig;
    // With nothing of the frame seen before, the gap runs from packet 0 up to the one that came.
    rig.Data(5, 3, 4);
    using Lost = std::array<uint32_t, 3>;
    EXPECT_EQ(rig.sink.lost, (std::vector<Lost>{{5, 0, 2}}));
    Rig single;
    single.Data(5, 0, 1);
    ASSERT_EQ(single.sink.Frames(), (std::vector<uint32_t>{5})) << "a one-packet frame";
}

TEST(Reassembly, DuplicatesAreDroppedAndCounted) {
    Rig rig;
    rig.Data(1, 0, 5);
    rig.Data(1, 3, 5);
    rig.Data(1, 3, 5);
    EXPECT_EQ(rig.stats.recv.Get(), 3u);
    // Three datagrams received but two slots held: the duplicate's slot went back at once.
    EXPECT_EQ(rig.held(), 2u);
    for (uint32_t p : {1u, 2u, 4u}) rig.Data(1, p, 5);
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    EXPECT_EQ(rig.sink.frames[0].packets, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    rig.Data(1, 4, 5);  // after delivery: an old frame's packet
    EXPECT_EQ(rig.stats.recv.Get(), 7u);
    EXPECT_EQ(rig.stats.ack.Get(), 0u) << "an old data packet is not a control packet";
    // Two datagrams were repeats, yet discard is 1: not every dropped packet is counted there.
    EXPECT_EQ(rig.stats.discard.Get(), 1u);
}

TEST(Reassembly, WaitPercentHoldsANewerFrameForANearlyCompleteOlderOne) {
    for (uint32_t wait : {1u, 0u}) {
        SCOPED_TRACE(wait);
        // A frame of 200 packets needs a maxnum of at least 200; the default of 32 would not take
        // it as data.
        Rig rig(224);
        rig.r.waitPercent = wait;
        for (uint32_t p = 0; p < 199; ++p) rig.Data(9, p, 200);  // 199 of 200
        rig.Frame(10, 3);
        if (wait == 1) {
            EXPECT_TRUE(rig.sink.frames.empty()) << "1 x 200 / 100 + 199 >= 200";
            // The last packet of 9 releases both frames in the same call, older one first. With a
            // wait of 0 the sum is 0 + 199, below 200, so frame 10 does not wait.
            rig.Data(9, 199, 200);
            EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{9, 10}));
        } else {
            EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{10}));
            EXPECT_EQ(rig.held(), 0u) << "frame 9 went stale";
            rig.Data(9, 199, 200);
            EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{10}));
        }
    }
    Rig far(224);
    // Here 1 x 200 / 100 + 197 = 199 stays below 200, one packet short of being worth the wait.
    for (uint32_t p = 0; p < 197; ++p) far.Data(9, p, 200);  // 3 of 200 missing
    far.Frame(10, 3);
    EXPECT_EQ(far.sink.Frames(), (std::vector<uint32_t>{10})) << "beyond 1 %: not waited for";
}

TEST(Reassembly, TheCamerasDropAndAFlush) {
    Rig rig;
    for (uint32_t f : {11u, 12u, 13u}) rig.Data(f, 0, 2);
    // The drop includes the frame it names and everything older.
    rig.Control('D', 12);
    EXPECT_EQ(rig.held(), 1u) << "frames 11 and 12 dropped, 13 kept";
    EXPECT_EQ(rig.stats.ack.Get(), 1u);
    rig.Data(13, 1, 2);
    EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{13}));
    EXPECT_EQ(rig.sink.acks.back(), 13u);

    rig.Data(14, 0, 2);
    rig.Data(15, 0, 2);
    // Empties the baskets of both unfinished frames and resets the number that acks carry,
    // although frame 13 had been delivered.
    rig.r.Flush();
    EXPECT_EQ(rig.held(), 0u);
    EXPECT_EQ(rig.sink.acks.back(), 0u) << "the ack after a flush carries 0";
    rig.Control('Q', 1);  // other letters only count
    EXPECT_EQ(rig.sink.acks.back(), 0u);
    EXPECT_EQ(rig.stats.ack.Get(), 2u);
}

TEST(Reassembly, ForwardLossAsksForEveryRunOfOlderIncompleteFrames) {
    Rig rig;
    for (uint32_t p : {0u, 3u, 4u, 7u}) rig.Data(20, p, 10);  // missing 1-2, 5-6, 8-9
    rig.Data(21, 0, 10);
    // Packet 3 after 0 already asked for 1 to 2 on arrival. Clearing the list leaves only what the
    // camera's check causes.
    rig.sink.lost.clear();
    rig.Control('A', 20);
    using Lost = std::array<uint32_t, 3>;
    EXPECT_EQ(rig.sink.lost, (std::vector<Lost>{{20, 1, 2}, {20, 5, 6}, {20, 8, 9}}))
        << "frame 21 is above the camera's frame";
    EXPECT_EQ(rig.sink.acks.back(), 0u) << "the ack still names the last delivered frame";
}

TEST(Reassembly, AFrameTheCameraCannotResendIsGivenUpAfterItsRounds) {
    Rig rig;
    // 100 x 3 / 100 + 1 is at least 3, so even a frame with a single packet holds back the newer
    // one.
    rig.r.waitPercent = 100;  // as in trigger mode: every older frame is waited for
    rig.Data(30, 0, 3);       // packets 1 and 2 never come
    rig.Frame(31, 2);
    EXPECT_TRUE(rig.sink.frames.empty()) << "frame 31 waits for 30";
    // Each check by the camera is one round and repeats the request for packets 1 and 2. The count
    // below also shows that nothing was asked before the first round.
    for (uint32_t round = 0; round < Reassembler::kForwardRounds; ++round) {
        rig.Control('A', 31);
        EXPECT_TRUE(rig.sink.frames.empty());
    }
    EXPECT_EQ(rig.sink.lost.size(), Reassembler::kForwardRounds) << "one request per round";
    // The check after the last permitted round drops frame 30 instead of asking again, and
    // delivers the waiting frame 31 within the same call.
    rig.Control('A', 31);
    EXPECT_EQ(rig.sink.lost.size(), Reassembler::kForwardRounds) << "no more requests";
    EXPECT_EQ(rig.r.givenUp(), 1u);
    EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{31})) << "the frame behind it goes on";
    EXPECT_EQ(rig.held(), 0u);
}

TEST(Reassembly, APacketCountThatChangesInsideAFrameNeverMakesItComplete) {
    Rig rig;
    rig.Data(40, 0, 2);
    rig.Data(40, 2, 3);  // would fill slot 2 and make "2 of 2" with slot 1 empty
    EXPECT_TRUE(rig.sink.frames.empty());
    EXPECT_EQ(rig.stats.discard.Get(), 1u);
    // The count from the frame's first packet stands, so packet 1 completes it as two of two.
    rig.Data(40, 1, 2);
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    EXPECT_EQ(rig.sink.frames[0].packets, (std::vector<uint32_t>{0, 1}));

    rig.Data(41, 0, 3);
    rig.Data(41, 1, 3);
    // Were it accepted, packets 0, 1 and 3 would make three of three with packet 2 still missing.
    rig.Data(41, 3, 4);  // claims one packet more
    EXPECT_EQ(rig.stats.discard.Get(), 2u);
    rig.Data(41, 2, 3);
    ASSERT_EQ(rig.sink.frames.size(), 2u);
    EXPECT_EQ(rig.sink.frames[1].packets, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(rig.sink.frames[1].payloadsRight);
    EXPECT_EQ(rig.held(), 0u);
}

TEST(Reassembly, AFifthFrameFindsNoBasket) {
    Rig rig;
    for (uint32_t f = 1; f <= 4; ++f) rig.Data(f, 0, 2);
    // Four unfinished frames occupy all baskets. The newcomer is discarded rather than pushing out
    // an older frame.
    rig.Data(5, 0, 2);
    EXPECT_EQ(rig.stats.discard.Get(), 1u);
    EXPECT_EQ(rig.held(), 4u);
    for (uint32_t f = 1; f <= 4; ++f) rig.Data(f, 1, 2);
    // Frame 5 is sent again from scratch: its discarded packet left no trace, neither as a
    // received packet nor as a mark that the frame is old.
    rig.Data(5, 1, 2);
    rig.Data(5, 0, 2);
    EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST(Reassembly, NumberingThatStartsAgainIsFollowed) {
    // A reboot long after the start: far back, taken at once.
    Rig rig;
    rig.Frame(5000, 2);
    rig.Frame(1, 2);
    rig.Frame(2, 2);
    EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{5000, 1, 2}));
    EXPECT_EQ(rig.r.restarts(), 1u);

    // The 32-bit counter wraps (0 is never used).
    Rig wrap;
    wrap.Frame(0xFFFFFFFFu, 2);
    // In 32-bit arithmetic 1 lies two steps after 0xFFFFFFFF, so this is the next frame and not an
    // old one.
    wrap.Frame(1, 2);
    EXPECT_EQ(wrap.sink.Frames(), (std::vector<uint32_t>{0xFFFFFFFFu, 1}));

    // A restart soon after the start looks like old packets at first; the
    // camera's checks, naming frames behind and moving on, tell it.
    Rig early(32);
    early.Frame(500, 2);
    early.Control('A', 500);
    // Frames 1 to 3 are dropped as old, while the checks naming 1, 2 and 3 move forward behind
    // frame 500. That settles the restart, and frame 4 is the first to be delivered.
    for (uint32_t f = 1; f <= 10; ++f) {
        early.Frame(f, 2);
        early.Control('A', f);
    }
    EXPECT_EQ(early.r.restarts(), 1u);
    EXPECT_EQ(early.sink.Frames(), (std::vector<uint32_t>{500, 4, 5, 6, 7, 8, 9, 10}))
        << "frames 1 to 3 were taken as old";

    // Late packets, repeated resends and late checks are not a restart.
    Rig late;
    late.Frame(30, 2);
    // However many old packets come, data alone does not prove a restart this close behind.
    for (int i = 0; i < 100; ++i) late.Data(29, i % 2, 2);
    for (int i = 0; i < 5; ++i) late.Control('A', 29);  // the same frame again and again
    late.Control('A', 28);
    late.Control('A', 29);
    // The check for 30 is no longer behind the last frame, so the short run from 28 to 29 does not
    // add up with the 29 that follows.
    late.Control('A', 30);  // and then the camera's own frame again
    late.Control('A', 29);
    late.Frame(31, 2);
    EXPECT_EQ(late.r.restarts(), 0u);
    EXPECT_EQ(late.sink.Frames(), (std::vector<uint32_t>{30, 31}));
}

TEST(Reassembly, WhilePausedDataIsDroppedButTheCameraIsHeard) {
    Rig rig;
    rig.Data(1, 0, 2, true);
    // The two packets would make a whole frame, but both are discarded on arrival and nothing is
    // delivered.
    rig.Data(1, 1, 2, true);
    EXPECT_TRUE(rig.sink.frames.empty());
    EXPECT_EQ(rig.stats.discard.Get(), 2u);
    rig.Control('A', 1);
    EXPECT_EQ(rig.stats.ack.Get(), 1u);
    rig.Frame(2, 2);
    EXPECT_EQ(rig.sink.Frames(), (std::vector<uint32_t>{2}));
}

TEST(Reassembly, OtherDatagramsAreCountedAsTheyShouldBe) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // A datagram too short to read gets no answer, whereas a foreign one is discarded but
        // still brings an ack. Data-shaped packets with impossible numbers are handled like
        // control packets: counted in ack, not in discard.
        uint32_t discard, ack, acksSent;
    } cases[] = {
        {"short", {'X', 'W', 0, 'A', 1, 0, 0}, 1, 0, 0},
        {"foreign", std::vector<uint8_t>(30, 0x41), 1, 0, 1},
        {"control", {'X', 'W', 0, 'Z', 0, 0, 0, 0}, 0, 1, 1},
        // Data-shaped but the packet number is not below the count.
        {"bad packet number", {'X', 'W', 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 2}, 0, 1, 1},
        // A count above maxnum.
        {"too many packets", {'X', 'W', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0, 1, 2}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case keeps the counters absolute, and a maxnum of 32 makes 33 the
        // smallest count that is too large.
        Rig rig(32);
        rig.Raw(c.bytes);
        EXPECT_EQ(rig.stats.recv.Get(), 1u);
        EXPECT_EQ(rig.stats.discard.Get(), c.discard);
        EXPECT_EQ(rig.stats.ack.Get(), c.ack);
        EXPECT_EQ(rig.sink.acks.size(), c.acksSent);
        EXPECT_EQ(rig.held(), 0u);
    }
}

TEST(Reassembly, AnEighteenByteHeaderIsReadFromByteTwo) {
    Rig rig(32, 18);
    rig.Frame(3, 2);
    ASSERT_EQ(rig.sink.frames.size(), 1u);
    EXPECT_EQ(rig.sink.frames[0].frame, 3u);
    EXPECT_TRUE(rig.sink.frames[0].payloadsRight) << "the payload from byte 18";
}

TEST(Reassembly, BasketSizes) {
    EXPECT_EQ(BasketSlots(1920 * 1080, 1408), 1504u);  // 1472 + 35, down to 32
    // 4147200 / 8000 gives 518, plus 35 is 553, and the multiple of 32 below that is 544.
    EXPECT_EQ(BasketSlots(2 * 1920 * 1080, 8000), 544u);
    EXPECT_EQ(BasketSlots(0, 1408), 32u);
    // 29 + 35 is exactly 64 and stays 64; one packet less would give 63 and fall to 32.
    EXPECT_EQ(BasketSlots(1408 * 29, 1408), 64u);
    EXPECT_EQ(PayloadCode(1408), 1);
    EXPECT_EQ(PayloadCode(4000), 2);
    EXPECT_EQ(PayloadCode(8000), 0);
}

}  // namespace
}  // namespace vandrel
