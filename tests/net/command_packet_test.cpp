/*
 * Pins down, byte by byte, how command datagrams are laid out and how replies are read back. A
 * GCmd passes PayloadFits and then BuildCmdPacket, whose output is compared with the length,
 * offsets and padding listed for that kind of request; the heartbeat has a builder of its own. In
 * the other direction, DecodeResult picks a slice out of a result according to its para, and
 * PutStatusOf turns a status word into an HRESULT. The last test samples the tables of command
 * ids.
 */
#include "net/command_packet.h"

#include <gtest/gtest.h>

#include <numeric>

#include "net/command_ids.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

// Counts upward from first, so a payload copied one byte off fails the comparison. The value wraps
// as a uint8_t: byte 255 of Bytes(1024) is 0.
std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

struct LayoutCase {
    const char* what;
    uint8_t type;
    uint32_t para;
    ValueWords value;
    size_t payload;
    size_t length;        // datagram length before padding
    uint8_t letter;       // byte 3
    size_t payloadAt;     // where the payload begins (0: none)
    // Stays -1 in rows without a length byte, which skips that check.
    int lengthByte = -1;  // byte 20 of the text layout
};

TEST(CommandPacket, EachRequestKindHasItsLayout) {
    // All sixteen bytes differ, so value words stored in the wrong order fail the comparison.
    const ValueWords words = Words(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    const LayoutCase cases[] = {
        {"open", 'P', np::kParaOpen, {}, 0, 4, 'O', 0},
        {"close", 'P', np::kParaClose, {}, 0, 4, 'C', 0},
        {"put without payload", 'P', 0x0B, words, 0, 28, 'P', 0},
        {"get", 'G', 0x1023, words, 0, 28, 'G', 0},
        {"put with payload", 'P', 50, Words(7, 0), 18, 30, 'P', 12},
        {"chunked put", 'P', 0x77, Words(0x102, 0x203), 1024, 14 + 1024, 'P', 14},
        {"name", 'P', 2, words, 9, 1300, 'P', 21, 9},
        {"text 0x3B", 'P', 0x3B, words, 127, 1300, 'P', 21, 127},
        {"firmware block", 'P', 0x4008, words, 1280, 1300, 'P', 20},
        {"EEPROM chunk", 'P', 0x4011, Words(452, 2048), 452, 1300, 'P', 20},
        {"firmware page", 'P', 5, words, 1024, 1040, 'P', 16},
        {"flash area page", 'P', 0x24005, words, 1024, 1044, 'P', 20},
        {"flash area read is a plain get", 'G', 0x24004, words, 0, 28, 'G', 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        GCmd request;
        request.type = c.type;
        request.para = c.para;
        request.value = c.value;
        request.sid = 9;
        request.payload = Bytes(c.payload);
        ASSERT_TRUE(PayloadFits(request));
        std::vector<uint8_t> packet;
        BuildCmdPacket(request, 0x01020304, packet);
        // "put with payload" has 18 bytes: 12 + 18 = 30.
        ASSERT_EQ(packet.size(), c.length);
        EXPECT_EQ(packet[0], 'X');
        EXPECT_EQ(packet[1], 'W');
        EXPECT_EQ(packet[2], 9);
        EXPECT_EQ(packet[3], c.letter);
        // Open and close end after the letter, so the reads from byte 4 on would run past the
        // packet.
        if (c.length == 4) continue;
        EXPECT_EQ(np::GetU32(&packet[4]), 0x01020304u);
        EXPECT_EQ(np::GetU32(&packet[8]), c.para);
        // Without a payload the four value words fill bytes 12 to 27, which gives the length of
        // 28.
        if (c.payloadAt == 0) {
            EXPECT_EQ(0, std::memcmp(&packet[12], c.value.data(), 16)) << "the 16 value bytes";
            continue;
        }
        EXPECT_EQ(0, std::memcmp(&packet[c.payloadAt], request.payload.data(), c.payload));
        if (c.lengthByte >= 0) {
            EXPECT_EQ(packet[20], c.lengthByte);
        }
        // The chunked layout keeps one byte of each of the first two value words: 0x102 becomes
        // 0x02 and 0x203 becomes 0x03. The payload can therefore start at 14.
        if (c.payloadAt == 14) {
            EXPECT_EQ(packet[12], 0x02) << "chunk index, low byte";
            EXPECT_EQ(packet[13], 0x03) << "chunk count, low byte";
        }
        // A payload at 16 leaves room for one value word, in bytes 12 to 15; a payload at 20 or 21
        // leaves room for two, in bytes 12 to 19.
        if (c.payloadAt >= 16) {
            EXPECT_EQ(0, std::memcmp(&packet[12], c.value.data(), c.payloadAt == 16 ? 4 : 8));
        }
        // In the name row the payload ends at 21 + 9 = 30, so bytes 30 to 1299 must be zero. The
        // firmware block fills 20 + 1280 = 1300 and leaves nothing to check.
        for (size_t i = c.payloadAt + c.payload; i < packet.size(); ++i)
            ASSERT_EQ(packet[i], 0) << "zero to the end, byte " << i;
    }
}

TEST(CommandPacket, PayloadsTooLongForTheirLayoutAreRefused) {
    const struct {
        uint32_t para;
        size_t fits, refused;
    } cases[] = {{2, 255, 256},
                 {0x4008, 1280, 1281},
                 {0x4011, 1280, 1281},
                 {5, 1024, 1025},
                 {0x14005, 1024, 1025}};
    // The two sizes lie on either side of the limit. Text stops at 255 because one byte holds its
    // length, although 1300 - 21 would leave room for 1279.
    for (const auto& c : cases) {
        GCmd request;
        request.para = c.para;
        request.payload.resize(c.fits);
        EXPECT_TRUE(PayloadFits(request)) << std::hex << c.para;
        request.payload.resize(c.refused);
        EXPECT_FALSE(PayloadFits(request)) << std::hex << c.para;
    }
    GCmd get;
    get.type = 'G';
    get.para = 2;
    get.payload.resize(2000);
    EXPECT_TRUE(PayloadFits(get)) << "the fixed layouts are those of puts";
}

TEST(CommandPacket, TheHeartbeat) {
    uint8_t packet[kHeartbeatLength];
    BuildHeartbeat(17, packet);
    // Bytes 4 to 7, which carry the caller's number in other requests, are zero here. The para 62
    // follows, low byte first.
    const uint8_t expected[] = {'X', 'W', 17, 'P', 0, 0, 0, 0, 62, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(packet, expected, sizeof expected));
}

// Failing rows have a count of 0, which also demands that the result comes back empty. In the
// EEPROM rows firstArgument is the number of bytes asked for.
struct DecodeCase {
    const char* what;
    uint32_t para;
    uint32_t firstArgument;
    std::vector<uint8_t> data;
    HRESULT hr;
    size_t from, count;  // the result: data[from, from + count)
};

std::vector<uint8_t> TextResult(uint8_t m) {
    std::vector<uint8_t> d = Bytes(1288, 0);
    d[8] = m;
    return d;
}

// The first word is the number of bytes delivered and the data starts at byte 8, so a result of
// 1288 bytes carries at most 1280.
std::vector<uint8_t> EepromResult(uint32_t m, size_t size = 1288) {
    std::vector<uint8_t> d = Bytes(size, 0);
    np::PutU32(d.data(), m);
    return d;
}

TEST(CommandPacket, ResultsAreDecodedByParaAndMalformedOnesFail) {
    // The EEPROM rows separate three limits. 101 bytes exceed the 100 asked for; 1281 are fewer
    // than the 2000 asked for but do not fit in 1288 - 8; and a 12-byte result is refused although
    // 8 + 4 bytes would cover its count.
    const DecodeCase cases[] = {
        {"name", 2, 0, TextResult(5), S_OK, 9, 5},
        {"longest text", 59, 0, TextResult(127), S_OK, 9, 127},
        {"text of 0 bytes", 58, 0, TextResult(0), E_FAIL, 0, 0},
        {"text of 128 bytes", 2, 0, TextResult(128), E_FAIL, 0, 0},
        {"text result too short", 2, 0, Bytes(1287), E_FAIL, 0, 0},
        {"firmware page", 4, 0, Bytes(1028), S_OK, 4, 1024},
        {"firmware page short", 4, 0, Bytes(1027), E_FAIL, 0, 0},
        {"firmware block", 0x4009, 0, Bytes(1288), S_OK, 8, 1280},
        {"EEPROM chunk", 0x4010, 452, EepromResult(452), S_OK, 8, 452},
        {"EEPROM chunk longer than asked", 0x4010, 100, EepromResult(101), E_FAIL, 0, 0},
        {"EEPROM chunk of 0 bytes", 0x4010, 100, EepromResult(0), E_FAIL, 0, 0},
        {"EEPROM chunk past the result", 0x4010, 2000, EepromResult(1281), E_FAIL, 0, 0},
        {"EEPROM result of 12 bytes", 0x4010, 100, EepromResult(4, 12), E_FAIL, 0, 0},
        {"flash area page", 0x34004, 0, Bytes(1032), S_OK, 8, 1024},
        {"flash area page long", 0x34004, 0, Bytes(1033), E_FAIL, 0, 0},
        {"any other para: all bytes", 0x1023, 0, Bytes(16), S_OK, 0, 16},
        {"any other para, empty", 0x1023, 0, {}, S_OK, 0, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out filled, so a decode that fails or yields nothing must clear what was there
        // before.
        std::vector<uint8_t> result = {9, 9, 9};
        EXPECT_EQ(DecodeResult(c.para, c.firstArgument, c.data, result), c.hr);
        ASSERT_EQ(result.size(), c.count);
        if (c.count) {
            EXPECT_EQ(0, std::memcmp(result.data(), c.data.data() + c.from, c.count));
        }
    }
}

TEST(CommandPacket, ThePutStatusWord) {
    const struct {
        size_t length;
        uint32_t word;
        HRESULT hr;
    } cases[] = {
        {28, 0, S_OK},
        {19, 0xFFFFFFFF, S_OK},  // too short to carry it
        {20, 0x80070057, E_INVALIDARG},
        {28, 0x80070005, E_ACCESSDENIED},
        {28, 1, E_FAIL},
        {28, 0x7FFFFFFF, E_FAIL},
    };
    // The word occupies bytes 16 to 19, so 20 is the shortest length that carries it. The buffer
    // keeps its 28 bytes and just the stated length varies. Nonzero words without the top bit are
    // not failure codes as HRESULTs, and they come back as E_FAIL.
    for (const auto& c : cases) {
        std::vector<uint8_t> reply(28, 0);
        np::PutU32(&reply[16], c.word);
        EXPECT_EQ(PutStatusOf(reply.data(), c.length), c.hr) << c.length << " " << c.word;
    }
}

TEST(CommandIds, CachedAndIdempotentTables) {
    for (uint32_t id : {0x22u, 0x1023u, 0x1024u, 0x1025u, 0x1034u, 0x101Fu})
        EXPECT_TRUE(cmdid::IsCached(id)) << std::hex << id;
    for (uint32_t id : {0x0Bu, 0x21u, 0x1023u, 0u})
        EXPECT_EQ(cmdid::IsCached(id), id == 0x1023u) << std::hex << id;
    int idempotent = 0;
    for (uint32_t id = 0; id < 0x2000; ++id) idempotent += cmdid::IsIdempotent(id);
    // The total catches an id gained or lost that the samples below do not name. Those samples sit
    // at edges: 0x09 is in and 0x08 is out, 0x32 is in and 0x33 is out.
    EXPECT_EQ(idempotent, 39);
    for (uint32_t id : {0x09u, 0x1Bu, 0x32u, 0x47u, 0x101Eu}) EXPECT_TRUE(cmdid::IsIdempotent(id));
    for (uint32_t id : {0x08u, 0x1Cu, 0x33u, 0x101Fu}) EXPECT_FALSE(cmdid::IsIdempotent(id));
}

}  // namespace
}  // namespace vandrel
