// The update file's digest (RFC 1321) and its key-stream setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "settings/firmware/md5.h"
#include "settings/firmware/scramble_key.h"
#include "support/temp_dir.h"
#include "support/update_files.h"

namespace vandrel {
namespace {

// Gives two lowercase digits per byte, leading zero kept, so a digest compares as text with the
// expected strings and with md5sum's output.
std::string Hex(const Md5Digest& d) {
    std::string out;
    char byte[3];
    for (uint8_t b : d) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        out += byte;
    }
    return out;
}

TEST(Md5, TestSuiteOfTheRfc) {
    const struct {
        std::string text;
        const char* digest;
    } kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Hex(Md5(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size())),
                  c.digest)
            << '"' << c.text << '"';
}

TEST(Md5, LengthsAroundTheBlockTailAgreeWithTheSystemTool) {
    // 55, 56 and 64 bytes put the length field into one or two tail blocks.
    test::TempDir dir;
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills one 64-byte block exactly,
    // while 56 spills into a second. 1041 is 16 whole blocks and a 17-byte tail.
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 1041u}) {
        const std::vector<uint8_t> bytes = test::PatternBytes(n, static_cast<uint32_t>(n));
        const std::string path = dir.File("data");
        test::WriteBytes(path, bytes);
        FILE* pipe = popen(("md5sum " + path).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[64] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        // md5sum prints the 32 digits ahead of the file name, so a long path cut off by the
        // 64-byte buffer does not matter.
        EXPECT_EQ(Hex(Md5(bytes.data(), bytes.size())), std::string(line, 32)) << n << " bytes";
    }
}

TEST(ScrambleKey, TextIsTwelveHexDigits) {
    // Upper case and surrounding whitespace are accepted; 11 or 14 digits, a non-hex letter or a
    // space between digits is refused.
    const struct {
        const char* text;
        bool valid;
    } kCases[] = {{"5ac31e9b47d2", true},    {" 5AC31E9B47D2\n", true}, {"5ac31e9b47d", false},
                  {"5ac31e9b47d2ff", false}, {"5ac31e9b47dg", false},   {"", false},
                  {"5a c31e9b47d2", false}};
    for (const auto& c : kCases) EXPECT_EQ(ParseScrambleKey(c.text).has_value(), c.valid) << c.text;
    const ScrambleKey key = *ParseScrambleKey("5ac31e9b47d2");
    EXPECT_EQ(key.k, (std::array<uint8_t, 6>{0x5a, 0xc3, 0x1e, 0x9b, 0x47, 0xd2}));
}

TEST(ScrambleKey, TheVariableGoesBeforeTheKeyFile) {
    test::TempDir dir;
    const std::string file = dir.File(kScrambleKeyFileName);
    test::WriteWholeFile(file, "0102030405a6\n");
    {
        test::UpdateKeyScope scope("");  // set but empty: the file holds
        ASSERT_TRUE(LoadScrambleKey(file));
        EXPECT_EQ(LoadScrambleKey(file)->k[5], 0xa6);
    }
    {
        // The two sources differ in k[0], 0x01 in the file against 0xff here, so that byte tells
        // which one was used.
        test::UpdateKeyScope scope("ffeeddccbbaa");
        EXPECT_EQ(LoadScrambleKey(file)->k[0], 0xff);
        // The variable is enough by itself; the key file need not exist.
        EXPECT_EQ(LoadScrambleKey(dir.File("none"))->k[0], 0xff);
    }
    {
        test::UpdateKeyScope scope("not a key");
        EXPECT_FALSE(LoadScrambleKey(file)) << "a bad setting is not passed over";
    }
    test::UpdateKeyScope scope("");
    EXPECT_FALSE(LoadScrambleKey(dir.File("none")));
    // All valid digits, but 300 of them: an overlong file is refused, not cut to its first twelve.
    test::WriteWholeFile(file, std::string(300, '1'));
    EXPECT_FALSE(LoadScrambleKey(file));
}

TEST(ScrambleKey, StreamFollowsItsFormulaAndUndoesItself) {
    const ScrambleKey key = test::UpdateTestKey();
    // Byte 0 by hand: n = 0, a = 'A' (0x41), b = 0 (position 64).
    const uint8_t K1 = 0x5a, K2 = 0xc3, K3 = 0x1e, K4 = 0x9b, K5 = 0x47, K6 = 0xd2;
    const uint8_t n = 0, a = 0x41, b = 0;
    // ~a is widened to int, so the cast drops the high bits. Here e = (0x82 & 0x5a) | (0x47 &
    // 0x9b) = 0x03, and the expected byte is (0x1d | 0x5a) ^ 0xd2 = 0x8d.
    const uint8_t e =
        static_cast<uint8_t>((((a & n) | ((n ^ K2) & ~a)) & (n ^ K1)) | ((n ^ K5) & (n | K4)));
    EXPECT_EQ(KeyStreamByte(key, 0),
              static_cast<uint8_t>(((b ^ K3 ^ n ^ e) | (n ^ K1)) ^ (n | K6)));
    // Byte 65: n = 65, a = 'B', b = '/' (position 63).
    EXPECT_EQ(KeyStreamByte(key, 65), KeyStreamByte(key, 65 + 256)) << "period 256";

    std::vector<uint8_t> bytes = test::PatternBytes(3000, 4);
    const std::vector<uint8_t> original = bytes;
    Scramble(key, bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    // 600 bytes cover the 256-byte period twice and part of a third, so the wrap is checked inside
    // a buffer too.
    for (size_t i = 0; i < 600; ++i)
        ASSERT_EQ(bytes[i] ^ original[i], KeyStreamByte(key, i)) << "byte " << i;
    // XOR with the same stream cancels out, provided the second pass starts again at stream index
    // 0.
    Scramble(key, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
}

TEST(ScrambleKey, TheKeyFileShippedWithTheLibraryHoldsAKey) {
    std::string path = __FILE__;
    // Cutting __FILE__ at its last "/tests/" leads to the key file in the source tree, whatever
    // the working directory.
    path =
        path.substr(0, path.rfind("/tests/")) + "/camlib/settings/firmware/" + kScrambleKeyFileName;
    test::UpdateKeyScope scope("");
    EXPECT_TRUE(LoadScrambleKey(path)) << path;
}

}  // namespace
}  // namespace vandrel
