// The preset page's rules on a camera's preset list: rows and buttons, the
// commands' effects, and export and import through real files.
#include "dshow/pages/preset_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "dshow/pages/preset_name.h"
#include "dshow/shared/preset_messages.h"
#include "pages/preset_cooling_camera.h"
#include "sim/win/fake_files.h"
#include "twain/panels/preset_records.h"
#include "twain/panels/preset_working_copy.h"
#include "win/utf16.h"

namespace vandrel::pages {
namespace {

using dshow::test::PresetCoolingCamera;
using Names = std::vector<std::string>;

// Export files as real scratch files read back as bytes; a path may be made
// to open a device that refuses every byte, or to refuse opening.
class ScratchExport final : public ExportFiles {
  public:
    // The process id keeps test processes running side by side apart, and the serial keeps apart
    // the objects made within one process.
    ScratchExport() {
        dir_ = std::filesystem::temp_directory_path() /
               ("preset_export_" + std::to_string(::getpid()) + "_" + std::to_string(serial_++));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchExport() override { std::filesystem::remove_all(dir_); }

    // "full" opens normally and fails only once bytes reach the device, while "locked" fails at
    // opening, so the two reach different error paths of an export. Other names land in the
    // scratch directory.
    std::FILE* OpenBinaryWrite(const win::WCHAR* path) override {
        const std::string name = win::NarrowUtf8(path);
        if (name == "full") return std::fopen("/dev/full", "wb");
        if (name == "locked") return nullptr;
        return std::fopen((dir_ / name).c_str(), "wb");
    }
    // Only notes the path and deletes nothing; for "full" there is no file in the scratch
    // directory to delete.
    void Remove(const win::WCHAR* path) override { removed.push_back(win::NarrowUtf8(path)); }

    // A file that is missing reads as an empty string, so a size check on the result also shows
    // that the file was written.
    std::string Content(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> removed;

  private:
    static inline int serial_ = 0;
    std::filesystem::path dir_;
};

// camera is declared before book because book is built on it and must be destroyed first.
struct BookFixture : ::testing::Test {
    // Records whose settings bytes are 1 + their index (gain fields below
    // the reader's clamp).
    void Fill(const Names& names) {
        // The first name is filled with 1, the second with 2. A 16-bit gain field then reads
        // 0x0101 = 257, 0x0202 = 514 or 0x0303 = 771. A fourth record would read 0x0404 = 1028,
        // above the 1000 that the file reader still keeps, and would not survive an import
        // unchanged.
        for (size_t i = 0; i < names.size(); ++i)
            camera.presets.push_back(PresetCoolingCamera::Record(names[i], uint8_t(1 + i)));
        // Connect comes after the records are in place, so the book's rows include them without
        // another Read.
        book.Connect();
    }
    PresetCoolingCamera camera;
    PresetBook book{camera};
};

// Row 0 is the factory row, which can be loaded but not overwritten or moved. Moving also needs a
// second record to swap with, hence false for {1, 1, 1}. With two rows selected only export stays
// on, and in these cases export depends on the record count alone.
TEST(PresetButtons, StatesBySelectionAndCount) {
    struct Case {
        size_t selected;
        int row;
        size_t records;
        bool load, overwrite, move, exportFile;
    };
    const Case cases[] = {
        {0, -1, 0, false, false, false, false}, {1, 0, 0, true, false, false, false},
        {1, 0, 2, true, false, false, true},    {1, 1, 1, true, true, false, true},
        {1, 2, 2, true, true, true, true},      {2, 1, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        const PresetButtons b = PresetButtonStates(c.selected, c.row, c.records);
        EXPECT_EQ(b.load, c.load) << c.row;
        EXPECT_EQ(b.overwrite, c.overwrite) << c.row;
        EXPECT_EQ(b.move, c.move) << c.row;
        EXPECT_EQ(b.exportFile, c.exportFile) << c.row;
    }
}

TEST_F(BookFixture, RowsShowTheFactorySettingsThenTheRecords) {
    Fill({"Night", "Day"});
    // Three rows are the factory row and two records. The index text counts from 1, so row 0 shows
    // "1" and the record at index r sits in row r + 1.
    ASSERT_EQ(book.rows(), 3u);
    EXPECT_EQ(book.RowIndex(0), VWTEXT("1"));
    EXPECT_EQ(book.RowName(0), VWTEXT("Factory Settings"));
    EXPECT_EQ(book.RowIndex(1), VWTEXT("2"));
    EXPECT_EQ(book.RowName(2), VWTEXT("Day"));
    EXPECT_EQ(win::PresetIdentityText(book.identity().text), camera.tableName);
}

TEST_F(BookFixture, LoadOnTheFactoryRowLoadsTheFactorySettings) {
    Fill({"Night"});
    EXPECT_EQ(book.Load(0), 0);
    EXPECT_EQ(book.Load(1), 0);
    // Row 0 reaches the camera as index -1 and row 1 as record 0: the camera's index is the row
    // less one.
    EXPECT_EQ(camera.loads, (std::vector<int32_t>{-1, 0}));
}

TEST_F(BookFixture, SaveRefusesEmptyAndTakenNamesAndAddsNothing) {
    Fill({"Night"});
    EXPECT_EQ(book.Save(VWTEXT("Night")), kPresetSameName);
    EXPECT_EQ(book.Save(VWTEXT("")), kPresetEmptyName);
    EXPECT_EQ(camera.Names(), (Names{"Night"}));
    EXPECT_EQ(book.Save(VWTEXT("Dämmerung")), 0);
    // The list is read again before the new record is looked up as row 2.
    book.Read();
    EXPECT_EQ(book.RowName(2), VWTEXT("Dämmerung"));
}

// 127 two-byte characters are more than the camera's 127 bytes: the name is
// cut at a whole character, never mid-character or refused as too long.
TEST_F(BookFixture, LongNamesAreCutAtAWholeCharacterWithinTheField) {
    Fill({"A"});
    // Each of these characters takes two bytes in UTF-8, 254 in all. 63 of them make 126 bytes and
    // fit within 127; a 64th would need 128.
    const win::WideString umlauts(127, u'\u00e4');
    EXPECT_EQ(book.Save(umlauts), 0);
    const std::string cut = win::NarrowUtf8(win::WideString(63, u'\u00e4'));
    EXPECT_EQ(camera.Names().back(), cut);
    // Rename is held to the same cut as Save, though it reaches the camera through the whole
    // table.
    EXPECT_EQ(book.Rename(1, umlauts), 0);
    EXPECT_EQ(camera.Names().front(), cut);
}

TEST_F(BookFixture, UpAndDownSwapNeighboursAndStopAtTheEnds) {
    Fill({"A", "B", "C"});
    EXPECT_FALSE(book.Up(1).selectRow);    // the first preset
    EXPECT_FALSE(book.Up(0).selectRow);    // the factory row
    EXPECT_FALSE(book.Down(3).selectRow);  // the last preset
    // A move that is refused must not reach the camera at all, not even as a write of the
    // unchanged table.
    EXPECT_TRUE(camera.tableWrites.empty());

    // selectRow is where the moved preset now stands, so the selection follows it: C goes from row
    // 3 to row 2, and then A from row 1 to row 2.
    EXPECT_EQ(book.Up(3).selectRow, 2);
    EXPECT_EQ(camera.Names(), (Names{"A", "C", "B"}));
    EXPECT_EQ(book.Down(1).selectRow, 2);
    EXPECT_EQ(camera.Names(), (Names{"C", "A", "B"}));
    // C was filled third, so its settings bytes hold 3; byte 300 lies beyond the 128-byte name.
    EXPECT_EQ(camera.presets[0].bytes[300], 3);  // the settings travel with the name
}

TEST_F(BookFixture, RemoveOfTheLastEntryWritesAnEmptyList) {
    Fill({"Only"});
    EXPECT_EQ(book.Remove(1), 0);
    // The single write with count 0 shows that the empty list is sent to the camera and not just
    // dropped from the book. The factory row remains as the one row.
    EXPECT_EQ(camera.tableWrites, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(camera.presets.empty());
    EXPECT_EQ(book.rows(), 1u);
}

TEST_F(BookFixture, RenameWritesTheTableAndARefusalKeepsTheCopy) {
    Fill({"A", "B"});
    EXPECT_EQ(book.Rename(2, VWTEXT("Bee")), 0);
    EXPECT_EQ(camera.Names(), (Names{"A", "Bee"}));
    // From here the camera refuses table writes and leaves its list alone. The book must not keep
    // its edit either: row 1 is still "A", and there are still three rows after the refused
    // removal.
    camera.tableResult = -1;
    EXPECT_EQ(book.Rename(1, VWTEXT("Ant")), kPresetGeneric);
    EXPECT_EQ(book.RowName(1), VWTEXT("A"));
    EXPECT_EQ(book.Remove(1), kPresetGeneric);
    EXPECT_EQ(book.rows(), 3u);
    EXPECT_EQ(std::wstring(PresetMessage(book.Remove(1))), L"Generic error.");
}

TEST_F(BookFixture, OverwriteRereadsTheRecords) {
    Fill({"A"});
    EXPECT_EQ(book.Overwrite(1), 0);
    // The camera's UpdatePreset sets byte 200 to 0xEE, while the book's earlier copy held 1 there.
    // Seeing 0xEE in the book's records proves that it read them again.
    EXPECT_EQ(book.records()[0].bytes[200], 0xEE);
    EXPECT_EQ(book.Overwrite(0), 0);  // the factory row is not overwritten
    // Row 5 has no record behind it; like the factory row it gives 0 and not an error code.
    EXPECT_EQ(book.Overwrite(5), 0);
}

TEST(PresetName, OkNeedsTextAndKeeps127Characters) {
    EXPECT_FALSE(AcceptedPresetName(VWTEXT("")));
    EXPECT_EQ(AcceptedPresetName(VWTEXT("x")), win::WideString(VWTEXT("x")));
    const win::WideString longName(200, u'n');
    // This limit counts characters, not bytes. A name of 127 umlauts passes it whole and is cut to
    // 63 only when it is fitted to the camera's field.
    EXPECT_EQ(AcceptedPresetName(longName)->size(), 127u);
}

// -9 stands for a code without a text of its own, which falls back to the generic message.
TEST(PresetMessages, EachCodeHasItsMessage) {
    const std::map<int, std::wstring> expected = {
        {-2, L"Name cannot be empty."},  {-3, L"Same name exist."},
        {-4, L"Failed to open file."},   {-5, L"Bad file format."},
        {-6, L"Camera model mismatch."}, {-7, L"USB version mismatch."},
        {-8, L"Mode mismatch."},         {-1, L"Generic error."},
        {-9, L"Generic error."},         {kPresetExportFailed, L"Failed to export."},
    };
    for (const auto& [code, message] : expected) EXPECT_EQ(PresetMessage(code), message) << code;
}

struct FileFixture : BookFixture {
    // The exported image of the fixture's camera at `name`.
    std::string Export(const std::string& name) {
        EXPECT_EQ(book.Export(exports, win::WidenUtf8(name).c_str()), 0);
        return exports.Content(name);
    }
    // Imports `image` into a camera of `tableName`.
    int ImportInto(PresetCoolingCamera& other, const std::string& tableName,
                   const std::string& image) {
        // The name is set before Connect because the book takes its identity from the camera's
        // table name, and Import compares the file with that.
        other.tableName = tableName;
        PresetBook otherBook(other);
        otherBook.Connect();
        files.Add(VWTEXT("C:\\p.pgt"), image);
        return otherBook.Import(files, VWTEXT("C:\\p.pgt"));
    }
    ScratchExport exports;
    // journal is declared before files, which is built from it.
    winsim::FakeJournal journal;
    winsim::FakeFiles files{journal};
};

TEST_F(FileFixture, ExportThenImportRoundTrips) {
    Fill({"Night", "Dämmerung"});
    const std::string image = Export("a.pgt");
    // The file has 144 bytes ahead of the records, 512 for each record and 4 after them: 1172
    // bytes for two.
    EXPECT_EQ(image.size(), 148u + 2 * 512u);
    PresetCoolingCamera other;
    EXPECT_EQ(ImportInto(other, camera.tableName, image), 0);
    // The loop below indexes both lists, so a wrong count has to stop the test here.
    ASSERT_EQ(other.presets.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(other.presets[i].bytes, camera.presets[i].bytes, 376), 0) << i;
}

// The file reader clamps two gain fields of each record; they must be the
// camera record's gains (bytes 218 and 242) seen through the file's layout.
TEST_F(FileFixture, TheReaderClampsTheCameraRecordsGainFields) {
    Fill({"Gains"});
    // Writes low byte first: 1001 is 0x03E9 and is stored as E9 03.
    const auto put16 = [&](size_t at, uint16_t value) {
        camera.presets[0].bytes[at] = static_cast<uint8_t>(value);
        camera.presets[0].bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    // 1001 and 1000 stand on the two sides of the limit. A value above it becomes 0, not 1000, and
    // 1000 itself is kept.
    put16(218, 1001);
    put16(242, 1000);
    // Fill has already connected the book, so the bytes changed in the camera since then reach the
    // export only through a new Read.
    book.Read();
    PresetCoolingCamera other;
    ASSERT_EQ(ImportInto(other, camera.tableName, Export("gains.pgt")), 0);
    EXPECT_EQ(other.presets[0].bytes[218] | other.presets[0].bytes[219] << 8, 0);
    EXPECT_EQ(other.presets[0].bytes[242] | other.presets[0].bytes[243] << 8, 1000);
}

// The data source's management dialog exports its working copy; the filter's
// page must import that file as its own, the reader's clamps on the gains.
TEST_F(FileFixture, TheDataSourcesExportImportsOnThisPageUnchanged) {
    Fill({"Night", "Dämmerung"});
    const auto put16 = [&](size_t at, uint16_t value) {
        camera.presets[1].bytes[at] = static_cast<uint8_t>(value);
        camera.presets[1].bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    // Only the first gain is over the limit, so the import must change that field and leave the
    // 999 beside it.
    put16(218, 1001);
    put16(242, 999);
    // The copy is taken after the gains are set, since it works on the table as read at this
    // moment.
    const twain::PresetWorkingCopy copy(twain::ReadPresetTable(camera));
    const auto image = PackPresets(copy.Records(), twain::CameraPresetIdentity(camera));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 148u + 2 * 512u);
    // Its file record is the wide name, then the settings: the gains sit at
    // the offsets the reader clamps.
    const uint8_t* second = image->data() + 144 + 512;
    // The name takes 256 bytes in the file against 128 in the camera's record, so settings move up
    // by 128: 218 becomes 346 and 242 becomes 370. The 1001 is still there, which shows that
    // packing does not clamp and only reading does.
    EXPECT_EQ(second[346] | second[347] << 8, 1001);
    EXPECT_EQ(second[370] | second[371] << 8, 999);

    PresetCoolingCamera other;
    ASSERT_EQ(ImportInto(other, camera.tableName, std::string(image->begin(), image->end())), 0);
    ASSERT_EQ(other.presets.size(), 2u);
    EXPECT_EQ(std::memcmp(other.presets[0].bytes, camera.presets[0].bytes, 376), 0);
    // The expected record is the camera's own with the 1001 set to 0; comparing all 376 bytes
    // shows that nothing else changed.
    PresetRecord clamped = camera.presets[1];
    clamped.bytes[218] = clamped.bytes[219] = 0;
    EXPECT_EQ(std::memcmp(other.presets[1].bytes, clamped.bytes, 376), 0);
}

TEST_F(FileFixture, AnEmptyListExportsAndImportsAsEmpty) {
    Fill({});
    const std::string image = Export("empty.pgt");
    EXPECT_EQ(image.size(), 148u);
    PresetCoolingCamera other;
    // The old record is there to show that an import replaces the list and does not add to it,
    // even when the file holds no presets.
    other.presets.push_back(PresetCoolingCamera::Record("Old", 1));
    EXPECT_EQ(ImportInto(other, camera.tableName, image), 0);
    EXPECT_TRUE(other.presets.empty());
}

TEST_F(FileFixture, ImportRefusesOtherCamerasAndKeepsTheList) {
    Fill({"Night"});
    const std::string image = Export("a.pgt");
    // The file comes from "Vandrel C3(USB3.0)", and each name differs from it in one part only:
    // the model, the mode suffix or the USB version. Each case can thus give only its own code.
    const std::pair<std::string, int> cases[] = {
        {"Vandrel C9(USB3.0)", kPresetOtherModel},
        {"Vandrel C3(USB3.0)@WBRGB", kPresetOtherMode},
        {"Vandrel C3(USB2.0)", kPresetOtherUsb},
    };
    for (const auto& [model, result] : cases) {
        PresetCoolingCamera other;
        other.presets.push_back(PresetCoolingCamera::Record("Mine", 1));
        EXPECT_EQ(ImportInto(other, model, image), result) << model;
        EXPECT_EQ(other.Names(), (Names{"Mine"})) << model;
        // The names alone would not reveal a write that put the same list back, so the absence of
        // table writes is checked too.
        EXPECT_TRUE(other.tableWrites.empty()) << model;
    }
}

TEST_F(FileFixture, ImportOfAMissingOrDamagedFileGivesItsCode) {
    Fill({"Night"});
    std::string image = Export("a.pgt");
    // Byte 200 lies in the first record, which starts at 144, so a single flipped bit in the data
    // is enough for a refusal.
    image[200] ^= 1;
    PresetCoolingCamera other;
    EXPECT_EQ(ImportInto(other, camera.tableName, image), kPresetBadFile);
    PresetBook otherBook(other);
    // The path was never added to the files, so opening fails before there is any content to
    // judge.
    EXPECT_EQ(otherBook.Import(files, VWTEXT("C:\\none.pgt")), kPresetOpenFailed);
}

// An image of the oldest layout: its tag, a 32-byte model name, 248-byte
// records (the name in their first bytes) and the CRC-32.
std::string OldestImage(const std::string& model, const std::string& presetName) {
    const uint8_t tag[16] = {0x5e, 0x00, 0xdf, 0x46, 0x10, 0x5a, 0x6d, 0x49,
                             0xa8, 0xdb, 0x3d, 0x6e, 0xdc, 0x00, 0x74, 0x2d};
    // 16 bytes of tag and 32 of model name make the 48 before the record. The zero fill ends both
    // names, so the model must fit in 32 bytes; the one used here has 18.
    std::string image(48 + 248 + 4, '\0');
    std::memcpy(&image[0], tag, sizeof tag);
    std::memcpy(&image[16], model.data(), model.size());
    std::memcpy(&image[48], presetName.data(), presetName.size());
    // The checksum covers the 296 bytes before it and is stored low byte first. It has to be
    // computed last, after the names are in place.
    const uint32_t crc = PresetCrc32(reinterpret_cast<const uint8_t*>(image.data()), 48 + 248);
    for (int i = 0; i < 4; ++i) image[48 + 248 + i] = static_cast<char>(crc >> (8 * i));
    return image;
}

TEST_F(FileFixture, ImportConvertsAnOlderLayoutAndChecksItsModel) {
    PresetCoolingCamera other;
    EXPECT_EQ(ImportInto(other, camera.tableName, OldestImage(camera.tableName, "Old")), 0);
    EXPECT_EQ(other.Names(), (Names{"Old"}));

    PresetCoolingCamera rgb;
    // The old file carries the plain model name, so a camera whose name ends in "@WBRGB" must
    // refuse it as another mode.
    EXPECT_EQ(ImportInto(rgb, camera.tableName + "@WBRGB", OldestImage(camera.tableName, "Old")),
              kPresetOtherMode);
    std::string damaged = OldestImage(camera.tableName, "Old");
    // Byte 100 is inside the record, and the stored checksum was made before the change, so the
    // two no longer agree.
    damaged[100] ^= 1;
    PresetCoolingCamera third;
    EXPECT_EQ(ImportInto(third, camera.tableName, damaged), kPresetBadFile);
    EXPECT_TRUE(third.tableWrites.empty());
}

TEST_F(FileFixture, AFailedWriteDeletesThePartialFileAndKeepsTheList) {
    Fill({"Night"});
    EXPECT_EQ(book.Export(exports, VWTEXT("full")), kPresetExportFailed);
    // Checked before the "locked" export. There the file never opens, so the code is a different
    // one.
    EXPECT_EQ(exports.removed, (std::vector<std::string>{"full"}));
    EXPECT_EQ(book.Export(exports, VWTEXT("locked")), kPresetOpenFailed);
    EXPECT_TRUE(camera.tableWrites.empty());
    EXPECT_EQ(camera.Names(), (Names{"Night"}));
}

}  // namespace
}  // namespace vandrel::pages
