/*
 * Tests the settings image kept in camera memory: a 12-byte header with the signature CFBZ and two
 * little-endian lengths, stream then text, followed by the INI text as a bzip2 stream. Images are
 * either written through Implcfg and loaded again, or built by hand and placed in FakeMemory to
 * see how loadImage treats them. The access counters and log lines show at which step a load or a
 * write stopped. dumpAtStop depends on what earlier loads and writes learned about the memory,
 * while dump writes even after a failed read.
 */
#include "settings/settings_image.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <random>

#include "settings/implcfg.h"
#include "settings_fixtures.h"

namespace vandrel {
namespace {

using test::FakeMemory;

// Each byte is widened to uint32_t before the shift. As a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
           uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

// Lengths go in low byte first: 70000 is 0x11170 and becomes 70 11 01 00. They are not checked
// against any stream, which is how the damaged headers below are made.
std::vector<uint8_t> Header(const char* signature, uint32_t compressed, uint32_t text) {
    std::vector<uint8_t> h(signature, signature + 4);
    for (uint32_t v : {compressed, text}) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return h;
}

// An image whose stream is the bzip2 of `text`, with the header's text length
// set to `claimedText` (0: the true length).
std::vector<uint8_t> ImageOf(const std::string& text, uint32_t claimedText = 0) {
    // Short text grows under bzip2, so the buffer gets twice its size and 1024 bytes more.
    std::vector<char> stream(text.size() * 2 + 1024);
    unsigned length = static_cast<unsigned>(stream.size());
    // `length` carries the buffer's capacity in and the stream's size out. The cast is needed
    // because the C interface takes the source as a non-const pointer, though it only reads it.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(stream.data(), &length, const_cast<char*>(text.data()),
                                       static_cast<unsigned>(text.size()), 9, 0, 30),
              BZ_OK);
    std::vector<uint8_t> image =
        Header("CFBZ", length, claimedText ? claimedText : static_cast<uint32_t>(text.size()));
    image.insert(image.end(), stream.begin(), stream.begin() + length);
    return image;
}

// The two lines take 10 + 6 = 16 bytes, the text length expected in the header. A byte count of
// exactly 12 plus the stream shows that no padding or terminator is stored.
TEST(SettingsImage, TwoKeyTreeGivesTwoIniLinesBehindTheHeader) {
    FakeMemory memory;
    Implcfg cfg("M", "eeprom");
    cfg.putInt<int32_t>("Gamma", 100);
    cfg.putInt<int32_t>("Hue", 0);
    ASSERT_GE(cfg.dump_to_eeprom(&memory, -1), 0);
    const std::vector<uint8_t> header = memory.At(0, 12);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "CFBZ");
    const std::string text = "Gamma=100\nHue=0\n";
    EXPECT_EQ(Le32(header, 8), text.size());
    const uint32_t compressed = Le32(header, 4);
    EXPECT_EQ(memory.bytesWritten, 12 + compressed);
    std::string decoded;
    ASSERT_TRUE(DecodeSettingsText(memory.bytes.data() + 12, compressed, Le32(header, 8), decoded));
    EXPECT_EQ(decoded, text);
}

// An address of -1 means the one from the store string, which is why the last write is expected at
// 1024.
TEST(SettingsImage, RoundTripsThroughCameraMemory) {
    FakeMemory memory;
    {
        // The writing tree lives in its own scope, so the reopened one can get its values only
        // from the memory.
        Implcfg cfg("M", "eeprom=1024");
        for (int i = 0; i < 300; ++i)
            cfg.putInt<int32_t>(("Key" + std::to_string(i)).c_str(), i * 7 - 500);
        ASSERT_GE(cfg.dump_to_eeprom(&memory, -1), 0);
        EXPECT_EQ(memory.lastWriteAddress, 1024u);
    }
    Implcfg reopened("M", "eeprom=1024");
    test::LogCapture log;
    reopened.loadImage(&memory);
    for (int i = 0; i < 300; ++i) {
        // Stored values run from -500 to 299*7 - 500 = 1593, so the fallback 99999 cannot pass for
        // a stored one.
        EXPECT_EQ(reopened.getIntOr(("Key" + std::to_string(i)).c_str(), 99999), i * 7 - 500) << i;
    }
    EXPECT_TRUE(log.Has("init: e, 1024\n"));
    EXPECT_TRUE(log.Has("init: ok\n"));
}

TEST(SettingsImage, EmptyTreeIsNotWritten) {
    FakeMemory memory;
    Implcfg cfg("M", "eeprom");
    EXPECT_EQ(cfg.dump_to_eeprom(&memory, -1), E_FAIL);
    EXPECT_EQ(cfg.dump(&memory), E_FAIL);
    EXPECT_EQ(memory.writes, 0);
}

// Loading checks the header first, then whether the image fits the memory, and only then reads the
// stream. One read therefore means that the header or the size settled it, two that decoding or
// parsing failed. The text is 9 bytes long, and claiming either 12 or 5 is refused, so the length
// has to match exactly.
TEST(SettingsImage, DamagedImagesOpenWithAnEmptyTree) {
    const std::vector<uint8_t> good = ImageOf("Gamma=50\n");
    std::vector<uint8_t> flipped = good;
    // Offset 20 lies past the 12-byte header, so the lengths stay valid and only the stream is
    // damaged.
    flipped[20] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> content;
        uint32_t memorySize;
        int reads;
        const char* logged;
    } cases[] = {
        {"blank memory", {}, 8192, 1, "init: bad header, hr = 12\n"},
        {"wrong signature", Header("CFBX", 10, 9), 8192, 1, "init: bad header, hr = 12\n"},
        {"text length 0", Header("CFBZ", 30, 0), 8192, 1, "init: inlen = 0, outlen = 30\n"},
        {"stream length 0", Header("CFBZ", 0, 9), 8192, 1, "init: inlen = 9, outlen = 0\n"},
        {"stream length 70000", Header("CFBZ", 70000, 9), 8192, 1,
         "init: inlen = 9, outlen = 70000\n"},
        {"text length 70000", Header("CFBZ", 30, 70000), 8192, 1,
         "init: inlen = 70000, outlen = 30\n"},
        {"memory ends inside the header", Header("CFBZ", 30, 9), 8, 1,
         "init: bad header, hr = 8\n"},
        {"memory ends inside the stream", good, static_cast<uint32_t>(good.size() - 3), 1,
         "init: image beyond memory"},
        {"corrupted stream", flipped, 8192, 2, "init: bad stream\n"},
        {"text shorter than promised", ImageOf("Gamma=50\n", 12), 8192, 2, "init: bad stream\n"},
        {"text longer than promised", ImageOf("Gamma=50\n", 5), 8192, 2, "init: bad stream\n"},
        {"not INI text", ImageOf("Gamma=50\nno equals sign\n"), 8192, 2, "init: ex = "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMemory memory(c.memorySize);
        // Put does not check its range, so the content is cut to the memory's size first.
        const size_t kept = std::min<size_t>(c.content.size(), c.memorySize);
        memory.Put(0, std::vector<uint8_t>(c.content.begin(), c.content.begin() + kept));
        Implcfg cfg("M", "eeprom");
        test::LogCapture log;
        cfg.loadImage(&memory);
        EXPECT_TRUE(cfg.hasTree());
        // This also holds for the case whose first line is valid: a parse error on the second line
        // discards Gamma as well.
        EXPECT_FALSE(cfg.getText("Gamma"));
        EXPECT_EQ(memory.reads, c.reads);
        EXPECT_TRUE(log.Has(c.logged)) << log.Text();
        // The next write replaces what could not be read.
        if (c.memorySize == 8192) {
            cfg.putInt<int32_t>("Gamma", 70);
            // Content that was read but is no good does not hold back the automatic write; only a
            // read that fails does.
            EXPECT_GT(cfg.dumpAtStop(&memory), 0);
            EXPECT_EQ(memory.writes, 1);
        }
    }
}

TEST(SettingsImage, RandomDamageNeverCrashes) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i * 31) + "\n";
    const std::vector<uint8_t> good = ImageOf(text);
    // A fixed seed repeats the same damage on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = good;
        // One to four bytes are changed, header included. The XOR value lies between 1 and 255, so
        // a single flip always alters its byte.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        FakeMemory memory(static_cast<uint32_t>(damaged.size() + random() % 64));
        memory.Put(0, damaged);
        Implcfg cfg("M", "eeprom");
        cfg.loadImage(&memory);
        // The stream's checksums let either the whole text through or nothing.
        EXPECT_EQ(cfg.getText("Key0").has_value(), cfg.getText("Key39").has_value()) << round;
    }
}

// After a failed read the memory may still hold a good image, so the write at stop is held back
// and answers S_FALSE.
TEST(SettingsImage, FailedMemoryReadKeepsTheStoredImageFromAutomaticWrites) {
    FakeMemory memory;
    memory.Put(0, ImageOf("Gamma=50\nHue=3\n"));
    const std::vector<uint8_t> stored = memory.At(0, 64);
    memory.readResult = E_FAIL;
    Implcfg cfg("M", "eeprom");
    test::LogCapture log;
    cfg.loadImage(&memory);
    // The number is E_FAIL, 0x80004005, printed as a signed decimal.
    EXPECT_TRUE(log.Has("init: bad header, hr = -2147467259\n"));
    cfg.putInt<int32_t>("Gamma", 100);
    EXPECT_EQ(cfg.dumpAtStop(&memory), S_FALSE);
    EXPECT_EQ(memory.writes, 0);
    EXPECT_EQ(memory.At(0, 64), stored);
    // Asked for explicitly, it is written.
    EXPECT_GE(cfg.dump(&memory), 0);
    EXPECT_EQ(memory.writes, 1);
}

// Both lengths in the header are limited to 65535, and the writer has to apply the same limits as
// the loader; otherwise it would replace a good image with one that cannot be loaded.
TEST(SettingsImage, ImageTheReaderWouldRefuseIsNeverWritten) {
    std::mt19937 random(7);
    // Random bytes (no line ends) do not compress; bzip2 adds its own overhead.
    std::string incompressible(65400, ' ');
    for (char& c : incompressible) {
        // A line end inside the value would split it over two INI lines, so those bytes are drawn
        // again.
        do c = static_cast<char>(random() & 0xFF);
        while (c == '\n' || c == '\r');
    }
    // The second case keeps its text within the limit, 9 + 5 + 65400 + 1 = 65415 bytes, so only
    // the stream's length can be the reason for refusal.
    struct Case {
        const char* name;
        std::string value;
    } cases[] = {
        {"text above 65535 bytes", std::string(70000, '7')},
        {"compressed stream above 65535 bytes", incompressible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough for either image, which rules out the memory's size as the cause.
        FakeMemory memory(200000);
        memory.Put(0, ImageOf("Gamma=50\n"));
        const std::vector<uint8_t> stored = memory.At(0, 100);
        Implcfg cfg("M", "eeprom");
        cfg.loadImage(&memory);
        cfg.putText("Blob", c.value);
        EXPECT_EQ(cfg.dump_to_eeprom(&memory, -1), E_OUTOFMEMORY);
        EXPECT_EQ(cfg.dumpAtStop(&memory), E_OUTOFMEMORY);
        EXPECT_EQ(memory.writes, 0);
        EXPECT_EQ(memory.At(0, 100), stored);
    }
}

// The range {40, 20} covers bytes 40 to 59, so an image may start at 60 but not at 59. One
// starting at 0 runs into it, while one at 10 ends before a record at 200. Address 8150 leaves 42
// bytes, 30 of them behind the header, too few for this stream; with the size unknown the end is
// not checked.
TEST(SettingsImage, ImageStaysInsideTheMemoryAndOffReservedRecords) {
    struct Case {
        const char* name;
        uint32_t address;
        bool reportSize;
        std::vector<MemoryRange> reserved;
        HRESULT expectedFailure;  // 0: written
    } cases[] = {
        {"fits", 1024, true, {}, 0},
        {"runs past the end", 8150, true, {}, E_INVALIDARG},
        {"size unknown", 8150, false, {}, 0},
        {"over a calibration record", 0, true, {{40, 20}}, E_INVALIDARG},
        {"starting inside the record", 59, true, {{40, 20}}, E_INVALIDARG},
        {"behind the record", 60, true, {{40, 20}}, 0},
        {"just before the record", 10, true, {{200, 20}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMemory memory;
        memory.reportSize = c.reportSize;
        memory.reserved = c.reserved;
        Implcfg cfg("M", ("eeprom=" + std::to_string(c.address)).c_str());
        cfg.putInt<int32_t>("Gamma", 100);
        cfg.putInt<int32_t>("Hue", 0);
        const HRESULT hr = cfg.dump_to_eeprom(&memory, -1);
        if (c.expectedFailure) {
            EXPECT_EQ(hr, c.expectedFailure);
            // The range is checked before the write, so a refused image leaves nothing half
            // stored.
            EXPECT_EQ(memory.writes, 0);
        } else {
            EXPECT_GT(hr, 0);
            EXPECT_EQ(memory.writes, 1);
        }
    }
}

// The comparison is by content: putting equal values back does not count as a change. Matching
// memory answers S_OK without a write, unlike the S_FALSE given when a write is held back.
TEST(SettingsImage, UnchangedTreeWritesNothingAtStop) {
    FakeMemory memory;
    memory.Put(0, ImageOf("Gamma=50\nHue=3\n"));
    Implcfg cfg("M", "eeprom");
    cfg.loadImage(&memory);
    // The stop writes the same values again: nothing goes to the memory.
    cfg.putInt<int32_t>("Gamma", 50);
    cfg.putInt<int32_t>("Hue", 3);
    EXPECT_EQ(cfg.dumpAtStop(&memory), S_OK);
    EXPECT_EQ(memory.bytesWritten, 0u);
    cfg.putInt<int32_t>("Gamma", 51);
    EXPECT_GT(cfg.dumpAtStop(&memory), 0);
    EXPECT_EQ(memory.writes, 1);
    EXPECT_EQ(cfg.dumpAtStop(&memory), S_OK);
    EXPECT_EQ(memory.writes, 1);
    // A write elsewhere may have covered the image: the next stop writes again.
    EXPECT_GT(cfg.dump_to_eeprom(&memory, 8), 0);
    EXPECT_GT(cfg.dumpAtStop(&memory), 0);
    EXPECT_EQ(memory.writes, 3);
    // A failed write leaves the memory's content unknown: written next time.
    memory.writeResult = E_FAIL;
    cfg.putInt<int32_t>("Gamma", 52);
    EXPECT_EQ(cfg.dumpAtStop(&memory), E_FAIL);
    memory.writeResult = 0;
    EXPECT_GT(cfg.dumpAtStop(&memory), 0);
    // The count is made up of the change to 51, the write at 8, the stop after it, the failed
    // attempt, which the fake counts too, and its repeat.
    EXPECT_EQ(memory.writes, 5);
    Implcfg reopened("M", "eeprom");
    reopened.loadImage(&memory);
    EXPECT_EQ(reopened.getIntOr("Gamma", 0), 52);
}

// Hexadecimal is refused here, though dump_to_file accepts it. A suffix, a sign and a number above
// 4294967295 are refused too, and the tree still takes values but cannot be written.
TEST(SettingsImage, StoreAddressMustBeADecimalNumber) {
    FakeMemory memory;
    for (const char* params : {"eeprom=0x400", "eeprom=12k", "eeprom=-5", "eeprom=99999999999"}) {
        SCOPED_TRACE(params);
        Implcfg cfg("M", params);
        test::LogCapture log;
        cfg.loadImage(&memory);
        EXPECT_TRUE(log.Has("init: bad address"));
        cfg.putInt<int32_t>("Gamma", 1);
        EXPECT_EQ(cfg.dump(&memory), E_INVALIDARG);
    }
    // The memory is shared by the four rounds, so zero counts show that a bad address is caught
    // before the first access, for loads and dumps alike.
    EXPECT_EQ(memory.reads, 0);
    EXPECT_EQ(memory.writes, 0);
}

// Loading without a memory leaves a usable tree; only the later dump reports that there is nowhere
// to write.
TEST(SettingsImage, NoCameraMemory) {
    Implcfg cfg("M", "eeprom");
    cfg.loadImage(nullptr);
    cfg.putInt<int32_t>("Gamma", 1);
    EXPECT_EQ(cfg.dump(nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace vandrel
