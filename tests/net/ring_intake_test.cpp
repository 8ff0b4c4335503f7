/*
 * Feeds datagrams in ring blocks through TakeRingPacket and watches what comes out of the
 * reassembly. A datagram longer than one stream packet is split when it is a run of whole packets,
 * and refused as oversize otherwise. Slots point into the block instead of copying, and the use
 * count shows how many still do.
 */
#include "net/ring_intake.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "net/net_protocol.h"
#include "tests/net/ring_block_builder.h"

namespace vandrel {
namespace {

namespace np = netproto;

const UdpFlow kFlow{inet_addr("10.0.0.2"), inet_addr("10.0.0.1"), htons(42001), htons(50000)};
constexpr uint32_t kPayload = 8;
constexpr uint32_t kPacket = 16 + kPayload;

// Records each delivered frame as the packet numbers read from its payloads, so a test can check
// both content and order.
class Frames : public StreamSink {
  public:
    void SendAck(uint32_t) override {}
    void SendLost(uint32_t, uint32_t, uint32_t) override {}
    void Deliver(const PacketSlot* const* slots, uint32_t count) override {
        std::vector<uint32_t> numbers;
        for (uint32_t i = 0; i < count; ++i) numbers.push_back(np::GetU32(slots[i]->payload));
        delivered.push_back(numbers);
    }
    std::vector<std::vector<uint32_t>> delivered;
};

// Stream packets of frame 1 (of `count`), back to back in one datagram; each
// payload holds its packet number.
std::vector<uint8_t> PacketRun(std::initializer_list<uint32_t> packets, uint32_t count) {
    std::vector<uint8_t> run;
    for (uint32_t p : packets) {
        uint8_t d[kPacket] = {'X', 'W'};
        np::PutU32(d + 4, 1);
        np::PutU32(d + 8, p);
        np::PutU32(d + 12, count);
        np::PutU32(d + 16, p);
        run.insert(run.end(), d, d + kPacket);
    }
    return run;
}

struct Rig {
    // The pool is filled before Init, with 32 slots for each basket, so that the baskets can draw
    // on it.
    Rig() : baskets(pool, sink, stats, 16) {
        pool.Allocate(Reassembler::kBaskets * 32, kPacket + 64, 16);
        pool.FreeAll();
        baskets.Init(32);
    }
    // The block stays while slots may point into it.
    RingIntake Take(const std::vector<uint8_t>& datagram) {
        // A list leaves earlier blocks in place when another is added, and slots waiting for the
        // rest of their frame still point into them.
        nettest::RingBlockBuilder& block = blocks.emplace_back(4096);
        block.Add(nettest::UdpPacket(kFlow, datagram.data(), datagram.size()));
        RingBlockReader reader(block.data(), block.size());
        RingPacket packet;
        if (!reader.Next(packet)) return RingIntake::kIgnored;
        return TakeRingPacket(packet, kFlow, kPacket, uses, pool, baskets, false);
    }
    std::list<nettest::RingBlockBuilder> blocks;
    PacketPool pool;
    Frames sink;
    StreamStats stats;
    Reassembler baskets;
    uint32_t uses = 0;
};

TEST(RingIntake, ARunOfWholePacketsInOneDatagramIsTakenAsThosePackets) {
    Rig rig;
    // What a sender's segmentation offload leaves in one piece on a virtual link.
    EXPECT_EQ(rig.Take(PacketRun({0, 1, 2}, 4)), RingIntake::kHandedOn);
    EXPECT_EQ(rig.uses, 3u) << "each packet lent where it lies";
    EXPECT_EQ(rig.Take(PacketRun({3}, 4)), RingIntake::kHandedOn);
    ASSERT_EQ(rig.sink.delivered.size(), 1u);
    EXPECT_EQ(rig.sink.delivered[0], (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(rig.uses, 0u) << "all back once the frame went";
    // Counts stream packets, not datagrams: four came in two datagrams.
    EXPECT_EQ(rig.stats.recv.Get(), 4u);

    std::vector<uint8_t> shortLast = PacketRun({0, 1}, 2);
    // The run is now 44 bytes, 24 for the first packet and 20 for the last. Only the final packet
    // of a run may be short.
    shortLast.resize(shortLast.size() - 4);  // the last packet carries 4 bytes
    // Both packets are renumbered to frame 2, as frame 1 has already been delivered.
    np::PutU32(&shortLast[4], 2);
    np::PutU32(&shortLast[kPacket + 4], 2);
    EXPECT_EQ(rig.Take(shortLast), RingIntake::kHandedOn);
    ASSERT_EQ(rig.sink.delivered.size(), 2u);
}

TEST(RingIntake, ALongDatagramThatIsNoRunOfPacketsIsOversize) {
    Rig rig;
    std::vector<uint8_t> one = PacketRun({0}, 4);
    // The 25 bytes split into one whole packet and a single byte, too little for a stream header.
    one.resize(kPacket + 1, 0x42);  // one byte too long
    EXPECT_EQ(rig.Take(one), RingIntake::kOversize);
    std::vector<uint8_t> tail = PacketRun({0, 1}, 4);
    tail[kPacket] = 'Y';  // the second piece is no stream packet
    EXPECT_EQ(rig.Take(tail), RingIntake::kOversize);
    std::vector<uint8_t> stub = PacketRun({0, 1}, 4);
    // The second piece is 16 bytes, a complete header without payload, which does not count as a
    // packet either.
    stub.resize(kPacket + 16);  // a header with nothing behind it
    EXPECT_EQ(rig.Take(stub), RingIntake::kOversize);
    EXPECT_EQ(rig.stats.recv.Get(), 0u) << "nothing of them reached the baskets";
    EXPECT_EQ(rig.uses, 0u);
}

TEST(RingIntake, DatagramsOfOtherFlowsAreNotTheStreams) {
    Rig rig;
    UdpFlow other = kFlow;
    other.sourcePort = htons(9);
    const std::vector<uint8_t> packet = PacketRun({0}, 4);
    // Built by hand because Rig::Take wraps its datagram in kFlow, while this one must come from
    // another source port.
    nettest::RingBlockBuilder block(4096);
    block.Add(nettest::UdpPacket(other, packet.data(), packet.size()));
    RingBlockReader reader(block.data(), block.size());
    RingPacket p;
    ASSERT_TRUE(reader.Next(p));
    EXPECT_EQ(TakeRingPacket(p, kFlow, kPacket, rig.uses, rig.pool, rig.baskets, false),
              RingIntake::kIgnored);
    EXPECT_EQ(rig.stats.recv.Get(), 0u);
}

}  // namespace
}  // namespace vandrel
