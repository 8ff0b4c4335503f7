// The load-time report's pure parts: the kernel release and the zero-copy
// decision taken from it, the log-level line and the memory line.
#include <gtest/gtest.h>

#include "api/library/system_report.h"
#include "base/private_flags.h"

namespace vandrel {
namespace {

TEST(SystemReport, KernelReleaseDecidesZeroCopy) {
    // parsed counts the numbers that were read, and zero-copy needs all three: "5.10" yields 2 and
    // is refused although 5.10 is newer than 4.5. Text after the third number does not matter, as
    // "6.1.0-28-amd64" shows.
    struct Row {
        const char* release;
        int major, minor, patch, parsed;
        bool zeroCopy;
    } rows[] = {
        {"6.1.0-28-amd64", 6, 1, 0, 3, true},
        {"4.6.0", 4, 6, 0, 3, true},
        {"4.5.7", 4, 5, 7, 3, false},  // newer than 4.5 only
        {"3.19.2", 3, 19, 2, 3, false},
        {"5.10", 5, 10, 0, 2, false},  // an incomplete release is not trusted
        {"", 0, 0, 0, 0, false},
        {"abc", 0, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        const ReleaseNumbers r = ParseRelease(row.release);
        EXPECT_EQ(r.major, row.major) << row.release;
        EXPECT_EQ(r.minor, row.minor) << row.release;
        EXPECT_EQ(r.patch, row.patch) << row.release;
        EXPECT_EQ(r.parsed, row.parsed) << row.release;
        EXPECT_EQ(ReleaseAllowsZeroCopy(r), row.zeroCopy) << row.release;
    }
}

TEST(SystemReport, LogLevelLineFollowsTheLevelBit) {
    EXPECT_STREQ(LogLevelLine(0), "log: none");
    // A flag that is no level bit must not change the line.
    EXPECT_STREQ(LogLevelLine(kFlagSimdAllowed), "log: none");
    EXPECT_STREQ(LogLevelLine(kFlagLogError), "log: error");
    EXPECT_STREQ(LogLevelLine(kFlagLogDebug), "log: debug");
    EXPECT_STREQ(LogLevelLine(kFlagLogDetail), "log: detail");
    EXPECT_STREQ(LogLevelLine(kFlagLogVerbose), "log: verbose");
}

TEST(SystemReport, MemoryLineInWholeGibOrMib) {
    constexpr uint64_t kMiB = 1ull << 20, kGiB = 1ull << 30;
    EXPECT_EQ(MacMemoryLine(0), "");
    EXPECT_EQ(MacMemoryLine(kMiB), "") << "at or below 1 MiB nothing is said";
    // The size is cut down to whole units, so one byte over 1 MiB passes the lower limit and still
    // prints as 1M.
    EXPECT_EQ(MacMemoryLine(kMiB + 1), "mem: 1M");
    EXPECT_EQ(MacMemoryLine(512 * kMiB), "mem: 512M");
    EXPECT_EQ(MacMemoryLine(16 * kGiB), "mem: 16G");
    // G is used only when the size divides evenly. Here 16 * 1024 + 256 = 16640, so the line falls
    // back to MiB and loses nothing.
    EXPECT_EQ(MacMemoryLine(16 * kGiB + 256 * kMiB), "mem: 16640M");
}

}  // namespace
}  // namespace vandrel
