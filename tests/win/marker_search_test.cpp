// Marker files beside the Windows library: the name each marker gives (the
// extension replaced only inside the file name), the table order, and what
// the first marker that opens does to the log.
#include <gtest/gtest.h>

#include "api/library/marker_log.h"
#include "startup_fixture.h"
#include "win/marker_search.h"
#include "win/utf16.h"

namespace vandrel::win::test {
namespace {

// Checks the path helpers on fixed strings, then runs the marker search over fake files. In the
// fixture's tests the files are put in place first, the search opens at most one of them, and the
// journal's counts tell how many names it asked about. The chosen marker shows in two places: the
// line written into it and the bits in the process-wide flags, which therefore have to start
// clean.
TEST(MarkerPath, ReplacesOnlyTheFileNamesExtension) {
    struct Row {
        const WCHAR* library;
        const char* suffix;
        const WCHAR* marker;
    } rows[] = {
        {VWTEXT("C:\\cam\\vandrelcam.dll"), "debug.log", VWTEXT("C:\\cam\\vandrelcam.debug.log")},
        {VWTEXT("C:\\cam\\vandrelcam.v2.dll"), "log", VWTEXT("C:\\cam\\vandrelcam.v2.log")},
        {VWTEXT("C:\\cams.v2\\vandrelcam"), "alog", VWTEXT("C:\\cams.v2\\vandrelcam.alog")},
        {VWTEXT("C:/cams.v2/vandrelcam"), "alog", VWTEXT("C:/cams.v2/vandrelcam.alog")},
        {VWTEXT("C:\\cams.v2/vandrelcam"), "glog", VWTEXT("C:\\cams.v2/vandrelcam.glog")},
        {VWTEXT("vandrelcam.ax"), "dlog", VWTEXT("vandrelcam.dlog")},
        {VWTEXT("C:\\cam\\.dll"), "log", VWTEXT("C:\\cam\\.log")},
        {VWTEXT("C:\\cam\\vandrelcam."), "log", VWTEXT("C:\\cam\\vandrelcam.log")},
    };
    // A dot in a directory is no extension: "C:\cams.v2\vandrelcam" has none after its last
    // separator, so the suffix is appended. Either slash counts as separator, and a name already
    // ending in a dot gets no second one.
    for (const Row& row : rows)
        EXPECT_EQ(MarkerPath(row.library, row.suffix), row.marker) << NarrowUtf8(row.library);

    const FileNameParts parts = SplitFileName(VWTEXT("C:\\a.b\\vandreltwain.ds"));
    EXPECT_EQ(parts.stem, VWTEXT("vandreltwain"));
    EXPECT_EQ(parts.extension, VWTEXT(".ds"));
    const FileNameParts bare = SplitFileName(VWTEXT("C:\\a.b\\vandrelcam"));
    EXPECT_EQ(bare.stem, VWTEXT("vandrelcam"));
    EXPECT_EQ(bare.extension, WideString());
}

class MarkerSearchTest : public StartupTest {
  protected:
    WideString Marker(const char* suffix) { return MarkerPath(kLibraryPath, suffix); }
    bool Open() { return OpenMarkerLog(fakes_.files, kLibraryPath); }
};

TEST_F(MarkerSearchTest, TheFirstMarkerInTableOrderWins) {
    fakes_.files.Add(Marker("error.log"));
    fakes_.files.Add(Marker("debug.log"));
    fakes_.files.Add(Marker("llog"));
    ASSERT_TRUE(Open());
    // The files were added in another order than the table's, so two checks prove that the table
    // decides.
    EXPECT_EQ(fakes_.journal.Count("files.exists"), 2u) << "detail.log, then debug.log";
    EXPECT_EQ(LinesOf(fakes_.files.Content(Marker("debug.log"))),
              std::vector<std::string>{"sdk: vandrelcam.dll, 3.12.20261221"});
    EXPECT_EQ(fakes_.files.Content(Marker("error.log")), "");
    EXPECT_EQ(PrivateFlags() & (kLevelBits | kFlagDeviceTrace | kFlagWallClock), kFlagLogDebug);
}

TEST_F(MarkerSearchTest, EachRowSetsItsBitsAndMode) {
    for (const MarkerFile& row : kMarkerFiles) {
        // The flags outlive a pass, and a marker left from an earlier row could win the search, so
        // flags, journal and files all start afresh.
        ResetProcessState();
        winsim::FakeJournal journal;
        winsim::FakeFiles files(journal);
        const WideString marker = MarkerPath(kLibraryPath, row.suffix);
        files.Add(marker, "kept\n");
        ASSERT_TRUE(OpenMarkerLog(files, kLibraryPath)) << row.suffix;
        EXPECT_EQ(PrivateFlags(), row.bits) << row.suffix;
        // Closed while `files` still exists; it is destroyed at the end of the pass.
        CloseLogFile();
        const std::string content = files.Content(marker);
        // rfind from position 0 asks whether the content starts with "kept": an appending row
        // keeps the old text, a writing row replaces it.
        EXPECT_EQ(content.rfind("kept\n", 0) == 0, row.append) << row.suffix << ": " << content;
        EXPECT_EQ(journal.Count(row.append ? "files.append" : "files.write"), 1u) << row.suffix;
    }
}

TEST_F(MarkerSearchTest, AMarkerThatCannotOpenIsPassedOver) {
    fakes_.files.FailOpen(Marker("detail.log"));
    fakes_.files.Add(Marker("alog"));
    ASSERT_TRUE(Open());
    // The level must be the one of alog; detail.log, tried earlier, may not leave its own behind.
    EXPECT_EQ(PrivateFlags() & kLevelBits, kFlagLogVerbose);
    EXPECT_FALSE(LinesOf(fakes_.files.Content(Marker("alog"))).empty());
}

TEST_F(MarkerSearchTest, NoMarkerNoPathOrALogAlreadyOpen) {
    EXPECT_FALSE(Open());
    // Counted before the call with an empty path, so the 30 checks belong to the one fruitless
    // search.
    EXPECT_EQ(fakes_.journal.Count("files.exists"), 30u);
    EXPECT_FALSE(OpenMarkerLog(fakes_.files, WideString()));
    EXPECT_EQ(PrivateFlags(), 0u);

    CaptureLog();
    fakes_.files.Add(Marker("log"));
    EXPECT_FALSE(Open()) << "the process has its log already";
    EXPECT_EQ(PrivateFlags(), 0u);
}

}  // namespace
}  // namespace vandrel::win::test
