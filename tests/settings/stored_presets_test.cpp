// The stored presets reader: the fifteen layouts, the name, length and CRC
// checks, and the conversions into the current record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "settings/stored_presets.h"

namespace vandrel {
namespace {

// One stored layout: 32 hex digits that become the 16 tag bytes opening a blob, then two sizes in
// bytes. The header size includes the tag and the name field behind it, so the name has header -
// 16 bytes: 32 in the short header, 64 in the long one.
struct LayoutInfo {
    const char* tag;  // hex
    size_t header;
    size_t record;
};

// Ordered by version, which is the index plus 1; inserting or moving an entry renumbers the
// versions used in the tests below. Sizes alone do not identify a layout: versions 4 and 5 both
// have 48 and 272, and only the tag differs.
const LayoutInfo kLayouts[15] = {
    {"5e00df46105a6d49a8db3d6edc00742d", 48, 248}, {"6afc10b535d2e24585e4e5e5eb397f15", 48, 256},
    {"2626eaf3a52c004188b405339aca7d57", 48, 264}, {"31ffa4da3ff6d84b803f0addb3091416", 48, 272},
    {"0386a733014f53478cff7982b793b1af", 48, 272}, {"c5f57d7bf3d0554ebb74b8ad97eeb288", 48, 288},
    {"cda884ae7a511240851280e7caa43225", 48, 304}, {"2aec8d957c2d854db4b5b701cbc1455d", 48, 304},
    {"38ebadffa463384d89141dbd469d32cb", 48, 312}, {"4d1221e959dbf44b80733b8345af0156", 48, 320},
    {"bf4f5e471b291c458af3bc4f26adafa8", 48, 320}, {"b80642c6e11d4e4b9a2428d5f735c04b", 48, 328},
    {"17b92ee64c506f4ab923c1226ccd0658", 48, 328}, {"f3ea1c26570d154eaba1838b13719cd1", 80, 344},
    {"62a088927b4c0743aec15056488aea8c", 80, 376},
};

// A blob of `version` (1..15) with `count` records, each byte of record r at
// offset i holding (r + i) & 0xFF; `extra` bytes appended before the CRC.
std::vector<uint8_t> Blob(int version, size_t count, const std::string& name = "Cam",
                          size_t extra = 0) {
    const LayoutInfo& l = kLayouts[version - 1];
    // The zero fill also supplies the NUL after a short name and the value of the `extra` bytes.
    std::vector<uint8_t> b(l.header + count * l.record + extra, 0);
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<uint8_t>(std::stoi(std::string(l.tag + 2 * i, 2), nullptr, 16));
    // A name as long as its field leaves no room for a NUL, and a longer one is cut; the
    // unterminated case below depends on this.
    std::memcpy(b.data() + 16, name.data(), std::min(name.size(), l.header - 16));
    // Adding r makes neighbouring records differ at each offset, and the cast wraps: record 0
    // holds 255 at offset 255, record 1 holds 0 there.
    for (size_t r = 0; r < count; ++r)
        for (size_t i = 0; i < l.record; ++i)
            b[l.header + r * l.record + i] = static_cast<uint8_t>(r + i);
    // Taken before the four CRC bytes are appended, so it covers the tag, name, records and extra
    // bytes but not itself. It goes in least significant byte first.
    const uint32_t crc = PresetCrc32(b.data(), b.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return b;
}

// Copied out with memcpy, so `at` need not be aligned for the type read.
uint32_t U32(const PresetRecord& r, size_t at) {
    uint32_t v;
    std::memcpy(&v, r.bytes + at, 4);
    return v;
}

uint16_t U16(const PresetRecord& r, size_t at) {
    uint16_t v;
    std::memcpy(&v, r.bytes + at, 2);
    return v;
}

// 0xCBF43926 is the published check value of the common CRC-32 for these nine digits; the length 9
// leaves out the terminating NUL.
TEST(StoredPresets, CrcIsTheIeeeOne) {
    const char text[] = "123456789";
    EXPECT_EQ(PresetCrc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

TEST(StoredPresets, EveryVersionIsReadWithItsRecordSize) {
    for (int v = 1; v <= 15; ++v) {
        std::vector<PresetRecord> out;
        EXPECT_TRUE(DecodePresets(Blob(v, 3), "Cam", out)) << v;
        EXPECT_EQ(out.size(), 3u) << v;
    }
}

TEST(StoredPresets, AcceptanceCases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        const char* key;
        bool accepted;
        size_t count;
    };
    std::vector<uint8_t> badCrc = Blob(3, 1);
    // Byte 60 is offset 12 of the record behind the 48-byte header, so tag and name still match
    // and only the CRC disagrees.
    badCrc[60] ^= 1;
    std::vector<uint8_t> badTag = Blob(3, 1);
    badTag[0] ^= 1;
    // 32 characters are exactly the name field of a 48-byte header, so no NUL follows. The key
    // equals the name, yet the blob is refused.
    const std::string fullName(32, 'C');
    std::vector<uint8_t> unterminated = Blob(1, 0, fullName);
    std::vector<uint8_t> shortLong = Blob(15, 0);
    // An empty version 15 blob takes 80 + 4 = 84 bytes. Cut to 60 it still passes the 52-byte
    // minimum of the short header, so the longer header needs a check of its own.
    shortLong.resize(60, 0);  // a long-header tag in a blob shorter than its header
    // 52 bytes are a 48-byte header and the CRC with no records, which is valid and yields an
    // empty list. At 53 one byte is left over that makes no whole record.
    const Case cases[] = {
        {"v1 of 52 bytes", Blob(1, 0), "Cam", true, 0},
        {"v1 of 53 bytes", Blob(1, 0, "Cam", 1), "Cam", false, 0},
        {"v10 with 39 records", Blob(10, 39), "Cam", true, 39},
        {"v10 with 40 records", Blob(10, 40), "Cam", true, 40},
        {"name differing by @WBRGB", Blob(15, 1, "Cam@WBRGB"), "Cam", false, 0},
        {"RGB-gain key, RGB-gain name", Blob(15, 1, "Cam@WBRGB"), "Cam@WBRGB", true, 1},
        {"other model", Blob(15, 1, "Cam2"), "Cam", false, 0},
        {"USB 2 twin's name", Blob(15, 1, "Cam(USB2.0)"), "Cam", false, 0},
        {"name filling its field", unterminated, fullName.c_str(), false, 0},
        {"bad CRC", badCrc, "Cam", false, 0},
        {"unknown tag", badTag, "Cam", false, 0},
        {"short for its header", shortLong, "Cam", false, 0},
        {"fewer than 52 bytes", std::vector<uint8_t>(51, 0), "Cam", false, 0},
    };
    for (const Case& c : cases) {
        // Starting with two records shows both outcomes: a refusal must leave them, and a success
        // must replace them, even with an empty list, rather than append.
        std::vector<PresetRecord> out(2);  // left as it was on failure
        EXPECT_EQ(DecodePresets(c.blob, c.key, out), c.accepted) << c.name;
        EXPECT_EQ(out.size(), c.accepted ? c.count : 2u) << c.name;
    }
}

// Byte i of record 0 holds i, so the values tell where each byte came from: old bytes 240 and 242
// turn up at 304 and 306. The record has only 248 bytes, so the values checked at 270, 272, 309,
// 324 and 328 are defaults filled in by the conversion.
TEST(StoredPresets, OldLayoutsGetTheDefaults) {
    std::vector<PresetRecord> out;
    ASSERT_TRUE(DecodePresets(Blob(1, 1), "Cam", out));
    const PresetRecord& r = out[0];
    EXPECT_EQ(r.bytes[239], 239);
    EXPECT_EQ(r.bytes[240], 0);  // beyond the copied range: zero-filled
    EXPECT_EQ(r.bytes[304], 240);
    EXPECT_EQ(r.bytes[306], 242);
    EXPECT_EQ(r.bytes[270], 1);
    EXPECT_EQ(r.bytes[309], 1);
    EXPECT_EQ(U32(r, 272), 5u);
    EXPECT_EQ(U32(r, 324), 350000u);
    EXPECT_EQ(U32(r, 328), 500u);
}

TEST(StoredPresets, ConversionsMoveTheirFields) {
    struct Probe {
        int version;
        size_t newAt;
        size_t oldAt;  // the byte of record 0 there holds oldAt & 0xFF
    };
    // For example, version 14 moves old byte 312 to 336, where 312 & 0xFF = 56 is expected. The
    // probes of versions 11, 12 and 15 take the last byte of their record, which keeps its offset.
    const Probe probes[] = {
        {3, 312, 256},  {4, 316, 260},  {4, 320, 264},  {5, 310, 254},  {6, 310, 270},
        {6, 320, 280},  {7, 309, 277},  {7, 310, 278},  {7, 331, 299},  {9, 304, 280},
        {9, 312, 288},  {10, 337, 313}, {11, 319, 319}, {12, 327, 327}, {14, 336, 312},
        {14, 340, 316}, {14, 342, 318}, {14, 348, 324}, {14, 352, 328}, {14, 354, 330},
        {15, 375, 375},
    };
    for (const Probe& p : probes) {
        std::vector<PresetRecord> out;
        ASSERT_TRUE(DecodePresets(Blob(p.version, 1), "Cam", out)) << p.version;
        EXPECT_EQ(out[0].bytes[p.newAt], p.oldAt & 0xFF) << p.version << " @" << p.newAt;
    }
    // Copied in place, byte 270 would hold 14 and the four bytes from 272 would be 16 to 19. The 1
    // and the 5 show that version 7 still gets these defaults although its records are 304 bytes
    // long.
    std::vector<PresetRecord> v7;
    ASSERT_TRUE(DecodePresets(Blob(7, 1), "Cam", v7));
    EXPECT_EQ(v7[0].bytes[270], 1);
    EXPECT_EQ(U32(v7[0], 272), 5u);
}

TEST(StoredPresets, CurrentLayoutDropsGainsAbove1000) {
    std::vector<uint8_t> b = Blob(15, 2);
    auto put16 = [&](size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // Offsets are the 80-byte header, then 376 for each earlier record, then the field. 1000 is
    // the largest gain kept; 1001 and 65535 come back as 0, not as 1000.
    put16(80 + 218, 1001);
    put16(80 + 242, 1000);
    put16(80 + 376 + 242, 65535);
    // The old CRC covers the bytes before the patches, so it is cut off and computed again;
    // otherwise the blob would be refused before a gain is looked at.
    b.resize(b.size() - 4);
    const uint32_t crc = PresetCrc32(b.data(), b.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    std::vector<PresetRecord> out;
    ASSERT_TRUE(DecodePresets(b, "Cam", out));
    EXPECT_EQ(U16(out[0], 218), 0);
    EXPECT_EQ(U16(out[0], 242), 1000);
    EXPECT_EQ(U16(out[1], 242), 0);
}

TEST(StoredPresets, LoadFromTheTreeByWhiteBalanceMode) {
    const std::vector<uint8_t> blob = Blob(15, 2);
    Implcfg cfg("Cam", "eeprom");
    PutHexBlob(cfg, kPresetKey, blob.data(), blob.size());
    std::vector<PresetRecord> out;
    LoadPresets(cfg, "Cam", out);
    EXPECT_EQ(out.size(), 2u);

    // The mode selects the key the presets are read from, so the blob stored under the plain key
    // must not be found now.
    cfg.temptint = false;  // RGB gains read "pgt@WBRGB", absent here
    std::vector<PresetRecord> none;
    LoadPresets(cfg, "Cam@WBRGB", none);
    EXPECT_TRUE(none.empty());

    // Text of "x" and an odd number of digits decodes to nothing.
    cfg.temptint = true;
    // The blob is 80 + 2 * 376 + 4 = 836 bytes, or 1672 digits. With the "x" in front and the "0"
    // behind, the text is 1674 characters.
    std::string text = "x";
    for (uint8_t byte : blob) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        text += two;
    }
    cfg.putText(kPresetKey, text + "0");
    LoadPresets(cfg, "Cam", none);
    EXPECT_TRUE(none.empty());
    cfg.putText(kPresetKey, text.substr(1));  // even length without the "x"
    LoadPresets(cfg, "Cam", none);
    EXPECT_EQ(none.size(), 2u);
}

// The result is at most 63 characters and a NUL. The six characters of the suffix are kept whole
// and the name gives way, to 57; without the suffix 63 of the name remain. A null name gives an
// empty key.
TEST(StoredPresets, ModelKeyIsBounded) {
    char key[kModelKeyBytes];
    const std::string name(64, 'M');
    BuildModelKey(name.c_str(), true, key);
    EXPECT_EQ(std::string(key), std::string(57, 'M') + "@WBRGB");
    BuildModelKey(name.c_str(), false, key);
    EXPECT_EQ(std::string(key), std::string(63, 'M'));
    BuildModelKey("Short", true, key);
    EXPECT_STREQ(key, "Short@WBRGB");
    BuildModelKey(nullptr, false, key);
    EXPECT_STREQ(key, "");
}

}  // namespace
}  // namespace vandrel
