/*
 * Builds ring blocks in ordinary memory and walks them with RingBlockReader. Next fills in one
 * packet per call, passing over those not meant for this host, and returns false at the end of the
 * block. The checksum state it reports comes from the packet's ring status.
 */
#include "net/ring_block.h"

#include <gtest/gtest.h>

#include "tests/net/ring_block_builder.h"

namespace vandrel {
namespace {

const UdpFlow kFlow{inet_addr("10.0.0.2"), inet_addr("10.0.0.1"), htons(42001), htons(50000)};

TEST(RingBlock, ReadsThePacketsForThisHostInOrderAndWhatTheAdapterChecked) {
    nettest::RingBlockBuilder block(4096);
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 1)));
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 2), PACKET_OTHERHOST));
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 2), PACKET_OUTGOING));
    // Lacks the checksum-valid status bit, so it must be read as unchecked.
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 3), PACKET_HOST, TP_STATUS_USER));
    RingBlockReader reader(block.data(), block.size());
    RingPacket p;
    ASSERT_TRUE(reader.Next(p));
    // 20 bytes of IP header, 8 of UDP and 1 of payload.
    EXPECT_EQ(p.captured, 29u);
    EXPECT_EQ(p.checksum, ChecksumState::kChecked);
    EXPECT_EQ(ReadIpDatagram(p.ip, p.captured, kFlow, p.checksum).length, 1u);
    ASSERT_TRUE(reader.Next(p)) << "another host's and this host's own are passed over";
    EXPECT_EQ(p.captured, 31u);
    EXPECT_EQ(p.checksum, ChecksumState::kUnchecked);
    EXPECT_FALSE(reader.Next(p));
    // Asked again to show that the end stays the end.
    EXPECT_FALSE(reader.Next(p));
}

TEST(RingBlock, APacketReachingBeyondTheBlockIsNotRead) {
    nettest::RingBlockBuilder block(4096);
    const uint8_t bytes[8] = {};
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 8)));
    ASSERT_TRUE(block.Add(nettest::UdpPacket(kFlow, bytes, 8)));
    RingPacket p;
    // A block read as shorter than it was filled: the second packet lies past it.
    RingBlockReader cut(block.data(), 200);
    ASSERT_TRUE(cut.Next(p));
    EXPECT_FALSE(cut.Next(p));
    EXPECT_GE(p.ip + p.captured, block.data());
    EXPECT_LE(p.ip + p.captured, block.data() + 200);
}

}  // namespace
}  // namespace vandrel
