// The tuning panels' packing, the preset names, the management dialog's
// working copy and buttons, and the preset file image read back by the
// preset-file reader.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "fakes/panel_rule_fakes.h"
#include "sim/win/fake_journal.h"
#include "sim/win/fake_registry.h"
#include "twain/panels/field_correction_rules.h"
#include "twain/panels/panel_files.h"
#include "twain/panels/panel_messages.h"
#include "twain/panels/preset_records.h"
#include "twain/panels/preset_working_copy.h"
#include "twain/panels/tuning_rules.h"
#include "twain/source/settings_store.h"
#include "win/utf16.h"

namespace vandrel::twain {
namespace {

using test::FakeControlView;
using test::FakePanelDevice;
using test::OptionCamera;

// The device is built from the camera's address, so the camera has to be declared before it. A
// copied rig would still point at the first rig's camera, which is why the tests make a new one in
// place for each case.
struct Rig {
    OptionCamera camera;
    FakePanelDevice device{&camera};
    FakeControlView view;
};

TEST(DynamicDefectRulesTest, ButtonsAndSlidersPackThresholdAndValue) {
    struct Case {
        int control;
        int position;
        int32_t sent;
        const wchar_t* thresholdLabel;
        const wchar_t* valueLabel;
    };
    // The option is one word with the threshold, in tenths, in the upper 16 bits and the value, in
    // hundredths, in the lower 16. For 0xD0064 the upper half is 13, shown as 1.3, and the lower
    // half is 100, shown as 1.00. The two buttons send a fixed pair, while each slider replaces
    // its own half.
    const Case cases[] = {
        {DynamicDefectRules::kDisable, 0, 0xA0000, L"1.0", L"0.00"},
        {DynamicDefectRules::kDefaults, 0, 0xD0064, L"1.3", L"1.00"},
        {DynamicDefectRules::kThreshold, 55, 0x370032, L"5.5", L"0.50"},
        {DynamicDefectRules::kValue, 7, 0x140007, L"2.0", L"0.07"},
    };
    for (const Case& c : cases) {
        Rig rig;
        // The starting pair 20 and 50 differs from every slider position used, so the half that
        // was not moved can be recognised afterwards: the threshold row must end with 50 (0x32)
        // below, the value row with 20 (0x14) above.
        rig.camera.options[0x56] = PackDynamicDefect(20, 50);
        DynamicDefectRules rules(&rig.device, rig.view);
        rig.view.SetPosition(c.control, c.position);
        // Sliders report through OnScroll, which takes the position already set in the view;
        // buttons report through OnCommand with a click code, and the position 0 set for them has
        // no part in the result.
        if (c.control == DynamicDefectRules::kThreshold || c.control == DynamicDefectRules::kValue)
            rules.OnScroll(c.control);
        else
            rules.OnCommand(c.control, kClicked);
        EXPECT_EQ(rig.camera.options[0x56], c.sent) << c.control;
        EXPECT_EQ(rig.view.Text(DynamicDefectRules::kThresholdLabel), c.thresholdLabel);
        EXPECT_EQ(rig.view.Text(DynamicDefectRules::kValueLabel), c.valueLabel);
    }
}

// Denoising uses the whole option as its strength, so position 40 is sent as 40. Sharpening shares
// its option with a radius and a threshold, so the new strength has to be merged into the word the
// camera already holds.
TEST(StrengthRulesTest, DenoiseSendsThePositionAndSharpnessOnlyItsStrengthBits) {
    Rig rig;
    StrengthRules denoise(&rig.device, rig.view, kDenoise);
    denoise.OnInit();
    EXPECT_EQ(rig.view.Text(StrengthRules::kMaximumLabel), L"100");
    rig.view.SetPosition(StrengthRules::kSlider, 40);
    denoise.OnScroll(StrengthRules::kSlider);
    EXPECT_EQ(rig.camera.options[0x35], 40);

    // Without a value to keep, radius 2 and threshold 0.
    Rig sharp;
    // OnInit is not called here: a scroll has to produce a complete word even when nothing was
    // read beforehand.
    StrengthRules sharpness(&sharp.device, sharp.view, kSharpening);
    sharp.view.SetPosition(StrengthRules::kSlider, 250);
    sharpness.OnScroll(StrengthRules::kSlider);
    // 250 is 0xFA in the low 16 bits, and the default radius 2 sits in the byte above them, giving
    // 0x200FA. The top byte holds the threshold, here 0.
    EXPECT_EQ(sharp.camera.options[0x1E], 0x200FA);
    // The camera's own radius and threshold stay.
    sharp.camera.options[0x1E] = 0x05030010;
    // 300 does not fit in one byte. It becomes 0x012C and replaces 0x0010, while threshold 5 and
    // radius 3 above it stay. A merge that masked eight bits would lose the 0x01.
    sharp.view.SetPosition(StrengthRules::kSlider, 300);
    sharpness.OnScroll(StrengthRules::kSlider);
    EXPECT_EQ(sharp.camera.options[0x1E], 0x0503012C);
    // The reread takes the strength back out of the packed word. Showing the whole option would
    // print the radius and threshold bits as part of the number.
    sharpness.OnCode(kCodeReread);
    EXPECT_EQ(sharp.view.Text(StrengthRules::kValueLabel), L"300");
}

// The rig sets up no denoise support, and the reread must then leave the value label hidden. The
// scroll in the earlier test works on the same default rig, so it is the reading, not the sending,
// that depends on the model.
TEST(StrengthRulesTest, DenoiseIsNotReadOnAModelWithoutIt) {
    Rig rig;
    StrengthRules denoise(&rig.device, rig.view, kDenoise);
    denoise.OnCode(kCodeReread);
    EXPECT_FALSE(rig.view.Shown(StrengthRules::kValueLabel));
}

// The name field at the head of the camera's record.
constexpr size_t kRecordNameBytes = 128;

// The fill comes first because it covers the whole record, name field included; done second it
// would wipe the name. The fill byte left after the name stands for the preset's settings, and the
// tests look for it to see whether those moved or were damaged.
PresetRecord Named(win::WideView name, uint8_t fill) {
    PresetRecord record{};
    std::memset(record.bytes, fill, sizeof record.bytes);
    pages::SetPresetRecordName(record, name);
    return record;
}

TEST(PresetNamesTest, TrimmedNamesAndNamesThatFitTheirField) {
    // Spaces and tabs go from both ends, and a name made of nothing else becomes empty, the case
    // that has its own message in the result table.
    EXPECT_EQ(TrimName(L"  day \t"), L"day");
    EXPECT_EQ(TrimName(L" \t "), L"");
    PresetRecord record = Named(VWTEXT("night"), 0x5A);
    EXPECT_EQ(pages::PresetRecordName(record), VWTEXT("night"));
    // A name longer than the field is cut inside it; the settings after it
    // (offsets 346 and 370 among them) stay as they were.
    const win::WideString longName(300, u'\u00e9');  // two bytes each
    pages::SetPresetRecordName(record, longName);
    const win::WideString stored = pages::PresetRecordName(record);
    // The 300 characters would need 600 bytes. One byte of the 128 is kept for the terminator,
    // which leaves 127, and 63 characters of two bytes fill 126 of them. A 64th would be split in
    // half, so the cut falls before it.
    EXPECT_EQ(stored, win::WideString(63, u'\u00e9'));
    EXPECT_EQ(record.bytes[kRecordNameBytes - 1], 0);
    // The loop starts right after the name field and stops at the first changed byte, so an
    // overrun gives one failure with its offset and not hundreds.
    for (size_t offset = kRecordNameBytes; offset < sizeof record.bytes; ++offset)
        ASSERT_EQ(record.bytes[offset], 0x5A) << offset;
}

TEST(PresetNamesTest, EveryResultHasItsMessage) {
    // The last row is a result with no text of its own. It has to fall back to the same generic
    // text as -1, so that a new result code still shows something.
    const std::pair<int, const wchar_t*> cases[] = {
        {-2, L"Name cannot be empty."},  {-3, L"Same name exist."},
        {-4, L"Failed to open file."},   {-5, L"Bad file format."},
        {-6, L"Camera model mismatch."}, {-7, L"USB version mismatch."},
        {-8, L"Mode mismatch."},         {-1, L"Generic error."},
        {-99, L"Generic error."},
    };
    for (const auto& [result, text] : cases)
        EXPECT_STREQ(pages::PresetMessage(result), text) << result;
}

TEST(PresetWorkingCopyTest, ButtonsFollowTheSelection) {
    struct Case {
        size_t records;
        std::vector<int> selected;
        ManagementButtons expected;
    };
    // Rename and remove need exactly one selected record. Up also needs an index above 0, and down
    // an index below the last, so a single record can move neither way. Export looks at the record
    // count alone: it is on with nothing selected and off for an empty list.
    const Case cases[] = {
        {0, {}, {false, false, false, false, false}},
        {3, {}, {false, false, false, false, true}},
        {3, {0}, {true, true, false, true, true}},
        {3, {1}, {true, true, true, true, true}},
        {3, {2}, {true, true, true, false, true}},
        {1, {0}, {true, true, false, false, true}},
        {3, {0, 1}, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        const ManagementButtons b = ManagementButtonStates(c.records, c.selected);
        EXPECT_EQ(b.rename, c.expected.rename) << c.records << c.selected.size();
        EXPECT_EQ(b.remove, c.expected.remove);
        EXPECT_EQ(b.up, c.expected.up);
        EXPECT_EQ(b.down, c.expected.down);
        EXPECT_EQ(b.exportFile, c.expected.exportFile);
    }
}

// Gives the names in list order, so that one comparison checks both the order and the number of
// records.
std::vector<win::WideString> Names(const PresetWorkingCopy& copy) {
    std::vector<win::WideString> names;
    for (const PresetRecord& record : copy.Records())
        names.push_back(pages::PresetRecordName(record));
    return names;
}

TEST(PresetWorkingCopyTest, RenameRemoveAndMovesStayInsideTheList) {
    // Each record carries its own fill byte, so its settings can be told apart from its name. The
    // list runs a b c, then a c b, then c a b, then c day b, and ends as day b.
    PresetWorkingCopy copy({Named(VWTEXT("a"), 1), Named(VWTEXT("b"), 2), Named(VWTEXT("c"), 3)});
    EXPECT_TRUE(copy.MoveUp(2));
    EXPECT_EQ(Names(copy), (std::vector<win::WideString>{VWTEXT("a"), VWTEXT("c"), VWTEXT("b")}));
    // The first record cannot go up and the last cannot go down. Both calls return false, and the
    // next order check would show it if they had still changed the list.
    EXPECT_FALSE(copy.MoveUp(0));
    EXPECT_FALSE(copy.MoveDown(2));
    EXPECT_TRUE(copy.MoveDown(0));
    EXPECT_EQ(Names(copy), (std::vector<win::WideString>{VWTEXT("c"), VWTEXT("a"), VWTEXT("b")}));
    EXPECT_TRUE(copy.Rename(1, VWTEXT("day")));
    // Offset 200 lies beyond the 128 name bytes, so it belongs to the settings. The value 1 shows
    // that this is still the record once called "a", after both a move and a rename.
    EXPECT_EQ(copy.Records()[1].bytes[200], 1);  // the settings moved with the name
    EXPECT_TRUE(copy.Remove(0));
    // Two records are left at this point, so index 5 is past the end; the call reports false and
    // removes nothing.
    EXPECT_FALSE(copy.Remove(5));
    EXPECT_EQ(Names(copy), (std::vector<win::WideString>{VWTEXT("day"), VWTEXT("b")}));
}

// Lets the preset reader work on real files by turning its wide paths into UTF-8. Text opening
// gives null because reading presets goes through the binary call. The opened stream is handed
// over and not kept, so closing it falls to the caller.
class FolderFiles final : public win::Files {
  public:
    bool Exists(const win::WCHAR* path) override { return std::filesystem::exists(Narrow(path)); }
    std::FILE* OpenText(const win::WCHAR*, bool) override { return nullptr; }
    std::FILE* OpenBinaryRead(const win::WCHAR* path) override {
        return std::fopen(Narrow(path).c_str(), "rb");
    }
    static std::string Narrow(const win::WCHAR* path) {
        return win::NarrowUtf8(win::WideView(path));
    }
};

// The zeroed structure supplies the terminator, as the copy writes just the characters. The text
// therefore has to be shorter than the identity field.
win::PresetIdentity Identity(const char* text) {
    win::PresetIdentity identity{};
    const win::WideString wide = win::WidenUtf8(text);
    std::copy(wide.begin(), wide.end(), identity.text);
    return identity;
}

TEST(PresetFileImageTest, AnExportReadsBackThroughThePresetFileReader) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vandrel_pgt_test";
    // An existing folder is no error here, so one left by an interrupted run does not stop the
    // test.
    std::filesystem::create_directories(folder);
    const win::WideString path = win::WidenUtf8((folder / "presets.pgt").string());
    const PresetRecords records{Named(VWTEXT("day"), 7), Named(VWTEXT("night"), 9)};
    const auto image = pages::PackPresets(records, Identity("CAM100"));
    ASSERT_TRUE(image);
    // A fixed part of 148 bytes comes first, then 512 for each preset: 1172 bytes for two.
    EXPECT_EQ(image->size(), 148u + 512u * 2);
    ASSERT_EQ(StdioFileWriter().Write(path.c_str(), *image), FileWriteResult::kWritten);

    FolderFiles files;
    std::vector<win::PresetFileRecord> read;
    // The reader gets the same identity the image was packed with, which it compares before
    // accepting the file. A failure ends the test here, since the checks below index into the
    // records.
    ASSERT_EQ(win::ReadPresetFile(files, path.c_str(), Identity("CAM100"), read,
                                  pages::StoredPresetLayouts()),
              0);
    const PresetRecords back = pages::FromFileRecords(read);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(pages::PresetRecordName(back[1]), VWTEXT("night"));
    // Offset 300 is outside the name field, so the 7 shows that the settings survived the trip
    // through the file and not just the name.
    EXPECT_EQ(back[0].bytes[300], 7);
    // Another model's camera refuses it.
    EXPECT_LT(win::ReadPresetFile(files, path.c_str(), Identity("OTHER9"), read,
                                  pages::StoredPresetLayouts()),
              0);
    // An empty list is a file too.
    ASSERT_EQ(StdioFileWriter().Write(path.c_str(), *pages::PackPresets({}, Identity("CAM100"))),
              FileWriteResult::kWritten);
    EXPECT_EQ(win::ReadPresetFile(files, path.c_str(), Identity("CAM100"), read,
                                  pages::StoredPresetLayouts()),
              0);
    // The vector held two records after the first read, so finding it empty also shows that reads
    // do not append to what the caller passed in.
    EXPECT_TRUE(read.empty());
    std::filesystem::remove_all(folder);
}

// A write the file system refuses (here a file-size limit) leaves no
// partial file behind.
TEST(PresetFileImageTest, AFailedWriteRemovesThePartialFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vandrel_cut.pgt";
    std::filesystem::remove(file);
    const win::WideString path = win::WidenUtf8(file.string());
    // At 65536 bytes the image is far above the limit of 1000 set below, so the file can be opened
    // but not written in full.
    const std::vector<uint8_t> image(64 * 1024, 0xAB);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Passing the size limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write returns an error instead, and that is the path under test.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit alone is lowered. The hard limit keeps its value, because a process without
    // privileges could not raise it again afterwards.
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileWriteResult result = StdioFileWriter().Write(path.c_str(), image);
    // The limit and the handler apply to the whole process, so both are put back before the
    // expectations run; otherwise output written by the test program itself could be cut off too.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, FileWriteResult::kFailed);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The parent folder is missing, so the open itself fails. That is reported apart from kFailed,
// which stands for a file that was opened but could not be completed.
TEST(PresetFileImageTest, AFileThatCannotBeCreatedIsReported) {
    const win::WideString path = win::WidenUtf8("/nonexistent-folder/presets.pgt");
    EXPECT_EQ(StdioFileWriter().Write(path.c_str(), {1, 2, 3}), FileWriteResult::kCannotOpen);
}

// Records what the panel asks of the camera and answers with results the test can set. The path is
// noted before the result is returned, so it can be checked for a failing import as well, and it
// is copied into a string that outlives the call.
class CorrectionCamera final : public OptionCamera {
  public:
    HRESULT FfcOnce() override { return ++captures, S_OK; }
    HRESULT FfcImport(const VandrelcamPathChar* path) override {
        imported = path;
        return importResult;
    }
    HRESULT FfcExport(const VandrelcamPathChar* path) override {
        exported = path;
        return exportResult;
    }
    int captures = 0;
    std::string imported, exported;
    HRESULT importResult = S_OK, exportResult = S_OK;
};

// Answers both dialogs at once with a prepared path; an empty optional stands for a cancelled
// dialog. The question is overwritten by each call, so it has to be checked before the next
// dialog.
class ChosenFiles final : public PanelFileDialogs {
  public:
    std::optional<win::WideString> AskOpen(const PanelFileQuestion& q) override {
        asked = q;
        return chosen;
    }
    std::optional<win::WideString> AskSave(const PanelFileQuestion& q) override {
        asked = q;
        return chosen;
    }
    std::optional<win::WideString> chosen;
    PanelFileQuestion asked;
};

// The rules keep to the members above them, so they are declared last: they are built when the
// others exist and destroyed before them. The registry depends on the journal in the same way.
struct CorrectionRig {
    CorrectionCamera camera;
    FakePanelDevice device{&camera};
    FakeControlView view;
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
    ChosenFiles files;
    FieldCorrectionRules rules{&device, view, kFlatField, registry, files};
};

TEST(FieldCorrectionRulesTest, CaptureStoresTheCountWithinOneToNinetyNine) {
    // Text that is empty or not a number counts as the minimum 1, like 0, and 150 is brought down
    // to 99. The boundary 99 passes unchanged.
    const std::pair<const wchar_t*, uint32_t> cases[] = {{L"", 1},    {L"0", 1},    {L"7", 7},
                                                         {L"99", 99}, {L"150", 99}, {L"x", 1}};
    for (const auto& [typed, count] : cases) {
        CorrectionRig rig;
        rig.view.SetText(FieldCorrectionRules::kQuantity, typed);
        rig.rules.OnCommand(FieldCorrectionRules::kCapture, kClicked);
        // at() throws if the option was never sent, where [] would quietly create a zero.
        EXPECT_EQ(rig.camera.options.at(0x1b), CaptureRequest(count)) << typed;
        EXPECT_EQ(rig.camera.captures, 1);
        // The limited count is stored, not the typed text: 150 is saved as 99. The default of 0 is
        // outside the permitted range, so a missing entry cannot pass as a stored one.
        EXPECT_EQ(ReadRegInt(rig.registry, VWTEXT("FfcNum"), 0), count) << typed;
    }
    // A refused count starts nothing.
    CorrectionRig refused;
    // The count is sent before the capture starts, so when the camera refuses option 0x1b the
    // capture must not run with whatever count it had.
    refused.camera.refused[0x1b] = true;
    refused.rules.OnCommand(FieldCorrectionRules::kCapture, kClicked);
    EXPECT_EQ(refused.camera.captures, 0);
}

TEST(FieldCorrectionRulesTest, StatusWordSetsEnableExportAndProgress) {
    struct Case {
        int32_t word;
        bool checked, enabled;
        const wchar_t* progress;
    };
    // Word 1 means the correction is present and on, word 2 present but off, and 0 that there is
    // nothing to enable or export. In 0x050300 the low byte is 0, so the controls stay disabled,
    // while the next two bytes, 3 and 5, give the progress "3 / 5".
    const Case cases[] = {
        {0, false, false, L""},
        {1, true, true, L""},
        {2, false, true, L""},
        {0x050300, false, false, L"3 / 5"},
    };
    for (const Case& c : cases) {
        CorrectionRig rig;
        rig.camera.options[0x1b] = c.word;
        // The event carries no data, so the word has to be in the camera before the code is
        // delivered; the panel reads it from there.
        rig.rules.OnCode(kCodeFlatFieldEvent);
        EXPECT_EQ(rig.view.Checked(FieldCorrectionRules::kEnable), c.checked) << c.word;
        EXPECT_EQ(rig.view.Enabled(FieldCorrectionRules::kEnable), c.enabled) << c.word;
        EXPECT_EQ(rig.view.Enabled(FieldCorrectionRules::kExport), c.enabled) << c.word;
        EXPECT_EQ(rig.view.Text(FieldCorrectionRules::kProgress), c.progress) << c.word;
    }
    // Other codes, such as another correction's event, are not this panel's.
    CorrectionRig other;
    // The word 1 would tick the box if this panel reacted, so an unticked box shows that the event
    // was passed over.
    other.camera.options[0x1b] = 1;
    other.rules.OnCode(kCodeDarkFieldEvent);
    EXPECT_FALSE(other.view.Checked(FieldCorrectionRules::kEnable));
}

TEST(FieldCorrectionRulesTest, InitShowsTheStoredCountAndImportExportReport) {
    CorrectionRig rig;
    rig.rules.OnInit();
    // No count was stored by this test, so the 5 is the panel's own default.
    EXPECT_EQ(rig.view.Text(FieldCorrectionRules::kQuantity), L"5");
    EXPECT_EQ(rig.view.Range(FieldCorrectionRules::kQuantitySpin), std::make_pair(1, 99));

    rig.files.chosen = win::WidenUtf8("/tmp/a.ffc");
    // An invalid-argument result is reported as a mismatch between the file and the camera, while
    // another failure, such as E_FAIL below, gets the general text.
    rig.camera.importResult = E_INVALIDARG;
    rig.rules.OnCommand(FieldCorrectionRules::kImport, kClicked);
    EXPECT_EQ(rig.camera.imported, "/tmp/a.ffc");
    EXPECT_EQ(rig.files.asked.defaultExtension, L"ffc");
    rig.camera.importResult = E_FAIL;
    rig.rules.OnCommand(FieldCorrectionRules::kImport, kClicked);
    rig.camera.exportResult = E_FAIL;
    rig.rules.OnCommand(FieldCorrectionRules::kExport, kClicked);
    // Three failures give three messages in the order of the clicks. The test stops here if the
    // count differs, because the lines below index into the list.
    ASSERT_EQ(rig.view.messages.size(), 3u);
    EXPECT_EQ(rig.view.messages[0].text, L"Failed to import, mismatch.");
    EXPECT_EQ(rig.view.messages[1].text, L"Failed to import.");
    EXPECT_EQ(rig.view.messages[2].text, L"Failed to export.");
    EXPECT_EQ(rig.view.messages[2].icon, MessageIcon::kError);

    // Cancelled dialogs do nothing.
    rig.files.chosen.reset();
    // The path of the earlier import is still recorded, so it is cleared first; an empty string
    // afterwards then means that the camera was not called.
    rig.camera.imported.clear();
    rig.rules.OnCommand(FieldCorrectionRules::kImport, kClicked);
    EXPECT_TRUE(rig.camera.imported.empty());
}

}  // namespace
}  // namespace vandrel::twain
