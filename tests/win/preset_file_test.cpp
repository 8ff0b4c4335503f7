// The preset-file import over crafted files: which files are refused with
// which code, and what a good one hands back.
#include "win/preset_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "settings/stored_presets.h"
#include "sim/win/fake_files.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

using winsim::FakeFiles;
using winsim::FakeJournal;

// Builds preset files byte by byte in memory and reads them through ReadPresetFile on fake files.
// Image lays out two signature words at offsets 0 and 8, the identity at 16, the records from 144
// and a checksum in the last 4 bytes. Tests then alter an image, and call PutCrc again where the
// checksum must not be what decides. Read starts from a list with one marked record, so an
// untouched list can be told from a replaced one.
const WideString kPath = VWTEXT("C:\\presets\\a.pgt");
// The pair at the start of a file selects its layout: this one is the current layout, and the pair
// below sends the file to the converter as layout 12.
constexpr uint64_t kCurrentFirst = 0x43074c7b9288a062, kCurrentSecond = 0x8cea8a485650c1ae;
constexpr uint64_t kLayout12bFirst = 0x4a6f504ce62eb917, kLayout12bSecond = 0x5806cd6c22c123b9;

// Text longer than the field is cut. The zeroed rest ends a shorter text, so a model of 64
// characters leaves no terminator.
PresetIdentity Identity(const std::string& model) {
    PresetIdentity identity{};
    const WideString wide = WidenUtf8(model);
    std::memcpy(identity.text, wide.data(),
                std::min(wide.size(), kPresetIdentityChars) * sizeof(WCHAR));
    return identity;
}

// Stores the low byte first whatever the host's order: kCurrentFirst puts 0x62 at `at` and 0x43 at
// `at + 7`.
void PutU64(std::string& image, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

void PutU16(std::string& image, size_t at, uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

// The checksum covers everything before its own 4 bytes, so this must come after any other change
// to the image. The image needs at least 4 bytes, or the unsigned length wraps.
void PutCrc(std::string& image) {
    const uint32_t crc =
        PresetCrc32(reinterpret_cast<const uint8_t*>(image.data()), image.size() - 4);
    for (int i = 0; i < 4; ++i) image[image.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
}

// An image as the export writes it: record i filled with byte i + 1.
std::string Image(const std::string& model, size_t records) {
    std::string image(kPresetFileFrameBytes + kPresetFileRecordBytes * records, '\0');
    PutU64(image, 0, kCurrentFirst);
    PutU64(image, 8, kCurrentSecond);
    const PresetIdentity identity = Identity(model);
    std::memcpy(&image[16], identity.text, sizeof identity.text);
    for (size_t i = 0; i < records; ++i)
        std::memset(&image[144 + i * kPresetFileRecordBytes], static_cast<int>(i + 1),
                    kPresetFileRecordBytes);
    PutCrc(image);
    return image;
}

// Converter of the older layouts that records its call and answers `result`.
class StubLayouts final : public OlderPresetLayouts {
  public:
    // The interface makes this const, hence the mutable fields. On 0 it hands back two zeroed
    // records, a count that differs from the single marked record Read starts with; on any other
    // result the list stays as it was.
    int Convert(int layout, const uint8_t*, size_t length, const PresetIdentity&,
                std::vector<PresetFileRecord>& records) const override {
        calledLayout = layout;
        calledLength = length;
        if (result == 0) records.assign(2, PresetFileRecord{});
        return result;
    }
    int result = 0;
    mutable int calledLayout = 0;
    mutable size_t calledLength = 0;
};

struct Reading {
    int result;
    std::vector<PresetFileRecord> records;
};

// Reads `content` at kPath (none: no file) into a list that holds one marked record.
Reading Read(const std::string* content, const std::string& model = "CAM100",
             const StubLayouts& older = StubLayouts()) {
    FakeJournal journal;
    FakeFiles files(journal);
    // No file and an empty file are different cases: the first gives -4, the second -5.
    if (content) files.Add(kPath, *content);
    Reading reading{0, std::vector<PresetFileRecord>(1)};
    // The good images here fill their records with 1 to 3, so 0x5A can only be the record put in
    // before the read.
    reading.records[0].bytes[0] = 0x5A;
    reading.result = ReadPresetFile(files, kPath.c_str(), Identity(model), reading.records, older);
    return reading;
}

// All rows are read as "CAM100". A damaged or unrecognized file gives -5, while an intact file
// made for another identity gives -6, -7 or -8 depending on what differs.
TEST(PresetFile, RefusedFilesLeaveTheListAndGiveTheirCode) {
    struct Row {
        const char* what;
        std::function<std::string()> make;
        int expected;
    } rows[] = {
        {"empty file", [] { return std::string(); }, -5},
        {"83 bytes", [] { return Image("CAM100", 0).substr(0, 83); }, -5},
        {"147 bytes of the current layout", [] { return Image("CAM100", 0).substr(0, 147); }, -5},
        {"148 + 511 bytes",
         [] {
             // One record makes 148 + 512 = 660 bytes. Dropping one and renewing the checksum over
             // the remaining 659 leaves the length as the only thing wrong.
             std::string image = Image("CAM100", 1);
             image.pop_back();
             PutCrc(image);
             return image;
         },
         -5},
        {"unknown signature",
         [] {
             std::string image = Image("CAM100", 1);
             image[3] ^= 1;
             return image;
         },
         -5},
        {"a record byte changed",
         [] {
             std::string image = Image("CAM100", 2);
             // Byte 700 of the record area is byte 188 of the second record. The checksum is not
             // renewed, so it no longer matches.
             image[144 + 700] ^= 0x40;
             return image;
         },
         -5},
        // The checksum is checked before the identity is compared.
        {"an identity byte changed",
         [] {
             std::string image = Image("CAM100", 1);
             // Offset 18 is the low byte of the second character: 'A' (0x41) becomes '@' (0x40).
             // With a matching checksum this would be another model and give -6.
             image[18] ^= 0x01;
             return image;
         },
         -5},
        {"checksum 0 on records",
         [] {
             std::string image = Image("CAM100", 1);
             // Overwrites the checksum with four zero bytes. Zero is accepted for a file without
             // records, as GoodFilesReplaceTheList shows, but not for one that has some.
             image.replace(image.size() - 4, 4, 4, '\0');
             return image;
         },
         -5},
        {"beyond the size cap", [] { return std::string(kPresetFileMaxBytes + 1, '\0'); }, -5},
        {"the other white-balance mode", [] { return Image("CAM100@WBRGB", 1); }, -8},
        {"another USB generation", [] { return Image("CAM100(USB3.0)", 1); }, -7},
        {"another model", [] { return Image("CAM200", 1); }, -6},
        // 64 characters and no terminator: compared within the field.
        {"identity filling its field", [] { return Image(std::string(64, 'C'), 1); }, -6},
    };
    for (const Row& row : rows) {
        const std::string content = row.make();
        const Reading reading = Read(&content);
        EXPECT_EQ(reading.result, row.expected) << row.what;
        // An ASSERT, because the next line indexes the record.
        ASSERT_EQ(reading.records.size(), 1u) << row.what;
        EXPECT_EQ(reading.records[0].bytes[0], 0x5A) << row.what;
    }
}

TEST(PresetFile, MissingOrUnopenableFileGivesMinusFour) {
    const Reading missing = Read(nullptr);
    EXPECT_EQ(missing.result, -4);
    EXPECT_EQ(missing.records.size(), 1u);

    FakeJournal journal;
    FakeFiles files(journal);
    files.FailOpen(kPath);
    std::vector<PresetFileRecord> records;
    EXPECT_EQ(ReadPresetFile(files, kPath.c_str(), Identity("CAM100"), records, StubLayouts()), -4);
}

TEST(PresetFile, GoodFilesReplaceTheList) {
    // A bare frame of 148 bytes is a good file: it returns 0 and empties the list, removing the
    // marked record.
    const std::string none = Image("CAM100", 0);
    EXPECT_EQ(Read(&none).result, 0);
    EXPECT_TRUE(Read(&none).records.empty());

    std::string exportedEmpty = none;  // the export's checksum word of an empty list
    exportedEmpty.replace(exportedEmpty.size() - 4, 4, 4, '\0');
    EXPECT_EQ(Read(&exportedEmpty).result, 0);

    const std::string three = Image("CAM100@WBRGB", 3);
    const Reading reading = Read(&three, "CAM100@WBRGB");
    ASSERT_EQ(reading.result, 0);
    ASSERT_EQ(reading.records.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reading.records[i].bytes[0], i + 1);
        // The last byte shows that the record was copied over its full length.
        EXPECT_EQ(reading.records[i].bytes[kPresetFileRecordBytes - 1], i + 1);
    }
}

// The limit is inclusive, and a value above it becomes 0 instead of being clamped: 1000 stays
// 1000, 1001 reads as 0.
TEST(PresetFile, GainFieldsAboveOneThousandReadAsZero) {
    struct Row {
        uint16_t stored, expected;
    } rows[] = {{1000, 1000}, {1001, 0}, {0xFFFF, 0}, {0, 0}, {999, 999}};
    for (const Row& row : rows) {
        for (size_t field : {346u, 370u}) {
            std::string image = Image("CAM100", 1);
            PutU16(image, 144 + field, row.stored);
            // Renewed after the field is patched, or the file would be refused with -5 before the
            // field mattered.
            PutCrc(image);
            const Reading reading = Read(&image);
            ASSERT_EQ(reading.result, 0);
            const uint8_t* at = reading.records[0].bytes + field;
            // The field is stored low byte first: 1000 is E8 03, read as 0xE8 | 0x300.
            EXPECT_EQ(at[0] | at[1] << 8, row.expected) << field << " held " << row.stored;
        }
    }
}

TEST(PresetFile, OlderSignatureGoesToItsConverter) {
    // No checksum is put in, yet the read succeeds: for this signature the result comes from the
    // converter, which is given the whole length of 200.
    std::string image(200, '\0');
    PutU64(image, 0, kLayout12bFirst);
    PutU64(image, 8, kLayout12bSecond);

    StubLayouts accepting;
    const Reading read = Read(&image, "CAM100", accepting);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(accepting.calledLayout, 12);
    EXPECT_EQ(accepting.calledLength, 200u);
    EXPECT_EQ(read.records.size(), 2u);

    StubLayouts refusing;
    refusing.result = -7;
    const Reading refused = Read(&image, "CAM100", refusing);
    // The converter's code is passed on unchanged, and its refusal leaves the marked record in
    // place.
    EXPECT_EQ(refused.result, -7);
    ASSERT_EQ(refused.records.size(), 1u);
    EXPECT_EQ(refused.records[0].bytes[0], 0x5A);
}

}  // namespace
}  // namespace vandrel::win
