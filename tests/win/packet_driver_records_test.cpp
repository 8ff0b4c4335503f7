// The byte layouts handed to the packet driver: the pool's shape (the
// basket formula and the self-descriptions it refuses), the packet headers
// set when the pool is made, the bind record with its ready-made request
// header, and the IPv4 checksum.
#include "win/packet_driver_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vandrel::win {
namespace {

TEST(PacketPoolShape, BasketsFollowTheFrameAndRefuseUnusableDescriptions) {
    struct Case {
        StreamGeometry geometry;
        std::optional<uint32_t> maxnum;
    };
    const Case cases[] = {
        // 1920 x 1080 RAW8 at 1400 bytes a datagram: 1481 + 35 = 1516 -> 1504.
        {{1920, 1080, true, 0, 1400, 1464}, 1504},
        // Two bytes a sample and 576 extra: (4147200 + 576) / 1400 = 2962, + 35 -> 2976.
        {{1920, 1080, false, 576, 1400, 1464}, 2976},
        // The engine's own frame size counts when it is more (three bytes a
        // pixel): 6220800 / 1400 = 4443, + 35 -> 4448; when less, the formula.
        {{1920, 1080, false, 0, 1400, 1464, 1920 * 1080 * 3}, 4448},
        {{1920, 1080, false, 576, 1400, 1464, 100}, 2976},
        // A tiny frame still gets one basket of 32.
        {{8, 8, true, 0, 1400, 1464}, 32},
        // Payload 0 would divide by zero; a payload beyond its datagram, or a
        // datagram UDP cannot carry, is no description to trust.
        {{1920, 1080, true, 0, 0, 1464}, std::nullopt},
        {{1920, 1080, true, 0, 1465, 1464}, std::nullopt},
        {{1920, 1080, true, 0, 1400, 65508}, std::nullopt},
        // A pool beyond 32 bits.
        {{60000, 60000, false, 0, 1, 65507}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shape = ShapePool(c.geometry);
        ASSERT_EQ(shape.has_value(), c.maxnum.has_value()) << c.geometry.payload;
        if (!shape) continue;
        EXPECT_EQ(shape->maxnum, *c.maxnum);
        EXPECT_EQ(shape->bufferSize, c.geometry.largestDatagram + 64);
        EXPECT_EQ(shape->poolBytes, 4 * shape->maxnum * shape->bufferSize);
    }
}

uintptr_t PointerAt(const uint8_t* at) {
    uintptr_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

TEST(PacketPoolShape, EveryBufferPointsAtItsHeaderAndPayload) {
    const PoolShape shape{32, 1464 + 64, 4 * 32 * (1464 + 64)};
    for (const bool offsetFlag : {false, true}) {
        std::vector<uint8_t> pool(shape.poolBytes);
        PreparePacketBuffers(pool.data(), shape, offsetFlag, 8);
        for (const size_t index : {size_t{0}, size_t{1}, size_t{4 * 32 - 1}}) {
            const uint8_t* buffer = pool.data() + index * shape.bufferSize;
            const auto base = reinterpret_cast<uintptr_t>(buffer);
            EXPECT_EQ(PointerAt(buffer + 16), base + 44 + (offsetFlag ? 2 : 0)) << index;
            EXPECT_EQ(PointerAt(buffer + 32), base + 44 + 8) << index;
        }
    }
}

TEST(Ipv4Checksum, MatchesTheStandardSum) {
    const uint8_t header[20] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                                0x00, 0x00, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};
    EXPECT_EQ(Ipv4Checksum(header, 20), 0xb861);
}

BindInputs ExampleInputs() {
    BindInputs in;
    in.shape = {1504, 1528, 4 * 1504 * 1528};
    in.headerOffsetFlag = true;
    in.headerLength = 8;
    in.payload = 1400;
    in.largestDatagram = 1464;
    in.waitPercent = 100;
    in.session = 0x5A;
    in.pool = 0x0000123456789ABCull;
    in.hostMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    in.cameraMac = {0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};
    in.cameraIp = 0xC0A8010A;  // 192.168.1.10
    in.hostIp = 0xC0A80102;    // 192.168.1.2
    in.cameraPort = 0x1234;
    in.hostPort = 0xABCD;
    in.event = 0x1F0;
    return in;
}

std::vector<uint8_t> BytesOf(const BindRecord& record) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return {b.begin() + at, b.begin() + at + n};
}

TEST(BindRecord, FieldsSitAtTheirOffsets) {
    const std::vector<uint8_t> b = BytesOf(MakeBindRecord(ExampleInputs()));
    ASSERT_EQ(b.size(), 120u);
    const std::pair<size_t, uint32_t> words[] = {{0, 1504},  {4, 1},     {8, 8},   {12, 1400},
                                                 {16, 1464}, {20, 1528}, {24, 100}};
    for (const auto& [at, value] : words) EXPECT_EQ(Le32(b, at), value) << at;
    EXPECT_EQ(Slice(b, 28, 4), (std::vector<uint8_t>{0x5A, 0, 0, 0}));
    EXPECT_EQ(Le32(b, 32), 0x56789ABCu);
    EXPECT_EQ(Le32(b, 36), 0x1234u);
    // The Ethernet header of frames from the camera: to the host, from the camera.
    EXPECT_EQ(Slice(b, 40, 14), (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                                      0x77, 0x88, 0x99, 0xAA, 0xBB, 0x08, 0x00}));
    EXPECT_EQ(Slice(b, 56, 12),
              (std::vector<uint8_t>{192, 168, 1, 10, 192, 168, 1, 2, 0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(Le32(b, 112), 0x1F0u);
    for (const size_t zero : {54u, 55u, 110u, 111u}) EXPECT_EQ(b[zero], 0) << zero;
}

TEST(BindRecord, CarriesAReadyRequestToTheCameraStreamPort) {
    const std::vector<uint8_t> b = BytesOf(MakeBindRecord(ExampleInputs()));
    EXPECT_EQ(Slice(b, 68, 14), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                                      0x11, 0x22, 0x33, 0x44, 0x55, 0x08, 0x00}));
    const std::vector<uint8_t> ip = Slice(b, 82, 20);
    EXPECT_EQ(Slice(ip, 0, 10), (std::vector<uint8_t>{0x45, 0, 0, 58, 0, 0, 0, 0, 64, 17}));
    EXPECT_EQ(Slice(ip, 12, 8), (std::vector<uint8_t>{192, 168, 1, 2, 255, 255, 255, 255}));
    // A header whose checksum is right sums to zero.
    EXPECT_EQ(Ipv4Checksum(ip.data(), ip.size()), 0);
    EXPECT_NE(ip[10] | ip[11], 0);
    EXPECT_EQ(Slice(b, 102, 8), (std::vector<uint8_t>{0xAB, 0xCD, 0x12, 0x34, 0, 38, 0, 0}));
}

}  // namespace
}  // namespace vandrel::win
