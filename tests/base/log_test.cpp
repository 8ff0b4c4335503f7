/*
 * Writes log lines to a real file in a temporary folder and reads them back while the log is still
 * open, so a line must have reached the file when the print call returns. The flags and the
 * installed file are shared by the whole process. The fixture therefore closes the file and
 * restores the flags after each test, without which the next one could not install its own.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/clock.h"
#include "support/temp_dir.h"

namespace vandrel {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { savedFlags_ = PrivateFlags(); }
    void TearDown() override {
        CloseLogFile();
        g_privateFlags = savedFlags_;
    }
    std::string Open(uint32_t origin) {
        const std::string path = dir_.File("test.log");
        // An installed file belongs to the log and is closed by CloseLogFile. A refused one stays
        // with the caller, as the last test shows.
        EXPECT_TRUE(InstallLogFile(fopen(path.c_str(), "wt"), origin));
        return path;
    }
    test::TempDir dir_;
    uint32_t savedFlags_ = 0;
};

TEST_F(LogTest, LongTextIsCutAt1023Characters) {
    g_privateFlags = 0;
    const std::string path = Open(ClockGetTime());
    const std::string longText(3000, 'x');
    logPrint("%s", longText.c_str());
    logPrint("%s", std::string(1023, 'y').c_str());
    const std::string log = test::ReadWholeFile(path);
    const size_t firstEnd = log.find('\n');
    const std::string firstLine = log.substr(0, firstEnd);
    // Skips the two bracketed fields, the stamp and the thread id, so that only the text is
    // counted.
    EXPECT_EQ(firstLine.substr(firstLine.find(']', firstLine.find(']') + 1) + 1), std::string(1023, 'x'));
    EXPECT_NE(log.find(std::string(1023, 'y') + "\n"), std::string::npos);
}

TEST_F(LogTest, StampFormats) {
    g_privateFlags = 0;
    const std::string path = Open(ClockGetTime());
    logPrint("elapsed %d", 1);
    PutPrivateFlags(kFlagWallClock, 0);
    logPrint("wall %d", 2);
    const std::string log = test::ReadWholeFile(path);
    const std::string tid = std::to_string(CurrentThreadId());
    // The pattern wants a zero as the first millisecond digit, so the line must be written within
    // 100 ms of the origin.
    EXPECT_TRUE(std::regex_search(log, std::regex("^\\[00:00:00\\.0[0-9]{2}\\]\\[" + tid + "\\]elapsed 1\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n\\[[0-9]{4}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\\]\\[" + tid +
                                                  "\\]wall 2\n")))
        << log;
}

TEST_F(LogTest, ElapsedStampBreaksDownHoursMinutesSeconds) {
    g_privateFlags = 0;
    // An origin 1 h 2 min 3.004 s in the past.
    const std::string path = Open(ClockGetTime() - 3723004u);
    logPrint("late");
    EXPECT_EQ(test::ReadWholeFile(path).substr(0, 10), "[01:02:03.");
}

TEST_F(LogTest, ClassMasksFollowTheLevelLadder) {
    const std::string path = Open(ClockGetTime());
    struct Case {
        uint32_t level;
        bool error, debug, detail, verbose;
    } cases[] = {
        {0, false, false, false, false},
        {kFlagLogError, true, false, false, false},
        {kFlagLogDebug, true, true, false, false},
        {kFlagLogDetail, true, true, true, false},
        {kFlagLogVerbose, true, true, true, true},
    };
    for (const Case& c : cases) {
        g_privateFlags = c.level;
        EXPECT_EQ(LogClassOn(kLogClassError), c.error) << c.level;
        EXPECT_EQ(LogClassOn(kLogClassDebug), c.debug) << c.level;
        EXPECT_EQ(LogClassOn(kLogClassDetail), c.detail) << c.level;
        EXPECT_EQ(LogClassOn(kLogClassVerbose), c.verbose) << c.level;
    }
    g_privateFlags = kFlagLogError;
    VLOG_DEBUG("debug line");
    VLOG_ERROR("error line");
    const std::string log = test::ReadWholeFile(path);
    EXPECT_EQ(log.find("debug line"), std::string::npos);
    EXPECT_NE(log.find("error line"), std::string::npos);
}

TEST_F(LogTest, DisabledLineDoesNotEvaluateItsArguments) {
    g_privateFlags = 0;
    Open(ClockGetTime());
    int evaluated = 0;
    // The macro must test the level before it touches its arguments, so arguments with side
    // effects run only when the line is enabled.
    VLOG_DEBUG("%d", ++evaluated);
    EXPECT_EQ(evaluated, 0);
}

TEST_F(LogTest, OnlyOneLogFileCanBeInstalled) {
    Open(ClockGetTime());
    FILE* second = fopen(dir_.File("second.log").c_str(), "wt");
    EXPECT_FALSE(InstallLogFile(second, 0));
    fclose(second);
}

}  // namespace
}  // namespace vandrel
