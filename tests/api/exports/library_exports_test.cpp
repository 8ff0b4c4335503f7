/*
 * Checks the library-wide calls that need no open camera: the identity strings, the host's
 * application name, the private flag word, the log level and the log file. The flag and log tests
 * share one global word, g_privateFlags, and one log, so their fixture restores the word and
 * closes the log after each test. The trace tests open the log file, raise the level, write
 * through VTRACE and then read the file back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "api/exports/api_trace.h"
#include "api/library/identity.h"
#include "base/log.h"
#include "support/temp_dir.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

TEST(Identity, StringsAreLibraryConstants) {
    EXPECT_STREQ(Vandrelcam_Version(), "3.12.20261221");
    EXPECT_STREQ(DllVersion(), "3.12.20261221");
    EXPECT_STREQ(DllPrefix(), "Vandrelcam");
    EXPECT_STREQ(DllCompany(), "Vandrel");
    EXPECT_STREQ(DllMmgrName(), "VandrelCam");
    EXPECT_STREQ(DllCamName(), "VandrelCam");
    EXPECT_EQ(DllPrefix(), DllPrefix()) << "the same constant every time";
}

TEST(Identity, AppNameIsCopiedAndClearedByEmptyOrNull) {
    std::string name = "Host";
    DllAppName(name.c_str());
    // Changing the caller's buffer after the call proves the copy: a kept pointer would now read
    // "Xost".
    name[0] = 'X';
    EXPECT_EQ(AppName(), "Host");
    DllAppName("");
    EXPECT_EQ(AppName(), "");
    DllAppName("Again");
    DllAppName(nullptr);
    EXPECT_EQ(AppName(), "");
}

class FlagsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = PrivateFlags(); }
    void TearDown() override {
        // A log left open would make the next test's Vandrelcam_log_File return E_UNEXPECTED
        // instead of S_OK.
        CloseLogFile();
        g_privateFlags = saved_;
    }
    uint32_t saved_ = 0;
};

TEST_F(FlagsTest, LogLevelTable) {
    g_privateFlags = 0x12340000u & ~kLevelBits;
    const uint32_t others = PrivateFlags();
    // The steps run in order, each starting from the level the one before left. S_OK means the
    // level changed, S_FALSE that it was already set, and a level above 4 is refused with the old
    // bits kept: 5 after 2 still leaves kFlagLogDebug.
    struct Step {
        uint32_t level;
        HRESULT result;
        uint32_t levelBits;
    } steps[] = {
        {0, S_FALSE, 0},             // none was set
        {2, S_OK, kFlagLogDebug},    //
        {2, S_FALSE, kFlagLogDebug}, // unchanged
        {5, E_INVALIDARG, kFlagLogDebug},
        {1, S_OK, kFlagLogError},
        {3, S_OK, kFlagLogDetail},
        {4, S_OK, kFlagLogVerbose},
        {4, S_FALSE, kFlagLogVerbose},
        {0xFFFFFFFFu, E_INVALIDARG, kFlagLogVerbose},
        {0, S_OK, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Vandrelcam_log_Level(s.level), s.result) << s.level;
        EXPECT_EQ(PrivateFlags() & kLevelBits, s.levelBits) << s.level;
        EXPECT_EQ(PrivateFlags() & ~kLevelBits, others) << "other bits stay";
    }
}

TEST_F(FlagsTest, PutPrivateFlagSetsValueBitsOutsideTheMaskToo) {
    g_privateFlags = 0x80000u | kFlagLogVerbose;
    EXPECT_EQ(DllputPrivateFlag(0x100, 0x48300), S_OK);
    EXPECT_EQ(DllgetPrivateFlag(), 0x80000u | 0x100u);
    // With a mask of 0 nothing is cleared, yet the value still goes in: 0x80100 | 0x10000 =
    // 0x90100.
    EXPECT_EQ(DllputPrivateFlag(0x10000, 0), S_OK);
    EXPECT_EQ(DllgetPrivateFlag(), 0x90100u);
}

TEST_F(FlagsTest, LogFileErrorMapping) {
    test::TempDir dir;
    g_privateFlags = 0;
    EXPECT_EQ(Vandrelcam_log_File((dir.path() + "/missing/dir/x.log").c_str()), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_log_File(""), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_log_File(nullptr), E_INVALIDARG);
    if (geteuid() != 0) {
        EXPECT_EQ(Vandrelcam_log_File("/proc/version"), E_ACCESSDENIED);
    }
    EXPECT_EQ(Vandrelcam_log_File(dir.path().c_str()), E_FAIL) << "a directory: EISDIR";
    EXPECT_EQ(PrivateFlags() & kFlagWallClock, 0u);

    const std::string path = dir.File("host.log");
    EXPECT_EQ(Vandrelcam_log_File(path.c_str()), S_OK);
    EXPECT_NE(PrivateFlags() & kFlagWallClock, 0u);
    EXPECT_EQ(Vandrelcam_log_File(dir.File("again.log").c_str()), E_UNEXPECTED);
    logPrint("line");
    EXPECT_NE(test::ReadWholeFile(path).find("]line\n"), std::string::npos);
}

TEST_F(FlagsTest, TraceLineFormats) {
    test::TempDir dir;
    const std::string path = dir.File("trace.log");
    ASSERT_EQ(Vandrelcam_log_File(path.c_str()), S_OK);

    Vandrelcam_log_Level(1);
    VTRACE("Vandrelcam_put_ExpoTime", "%p, %u", nullptr, 1000u);  // error level: no trace
    Vandrelcam_log_Level(2);
    VTRACE("Vandrelcam_put_ExpoTime", "%p, %u", reinterpret_cast<void*>(0x10), 1000u);
    // A name that starts with an underscore is written with "Vandrelcam" in front; other names,
    // such as DllOpen, stay as they are.
    VTRACE("_AwbOnce", "%p, %p, %p", nullptr, nullptr, nullptr);
    VTRACE("DllOpen", "%s", "zx-1-2-3-4");
    const std::string log = test::ReadWholeFile(path);
    EXPECT_EQ(log.find("(nil), 1000"), std::string::npos);
    EXPECT_NE(log.find("]Vandrelcam_put_ExpoTime: arg = (0x10, 1000)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]Vandrelcam_AwbOnce: arg = ((nil), (nil), (nil))\n"), std::string::npos) << log;
    EXPECT_NE(log.find("]DllOpen: arg = (zx-1-2-3-4)\n"), std::string::npos) << log;
}

TEST_F(FlagsTest, TraceLineIsCutWithTheRestOfTheLog) {
    test::TempDir dir;
    const std::string path = dir.File("cut.log");
    ASSERT_EQ(Vandrelcam_log_File(path.c_str()), S_OK);
    Vandrelcam_log_Level(2);
    const std::string huge(4000, 'a');
    VTRACE("Vandrelcam_put_Name", "%s", huge.c_str());
    const std::string log = test::ReadWholeFile(path);
    // The text runs from the export name to the end of the log, so the stamps are not counted. Of
    // the name, the argument prefix and the 4000 letters, 1023 characters remain, and the newline
    // is still added after the cut.
    const std::string text = log.substr(log.find("Vandrelcam_put_Name"));
    EXPECT_EQ(text.size(), 1023u + 1u);
}

}  // namespace
}  // namespace vandrel
