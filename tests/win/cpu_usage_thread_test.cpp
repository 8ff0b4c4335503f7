// The usage thread of processor policy 2: the busy share over the ring of
// samples, and Sleep(0) in each millisecond's spin only from the 50th sample
// on and only while the system is at least 20 % busy.
#include <gtest/gtest.h>

#include "sim/win/fake_clock.h"
#include "sim/win/fake_system_info.h"
#include "sim/win/fake_threads.h"
#include "startup_fixture.h"
#include "win/cpu_usage_thread.h"

namespace vandrel::win {
namespace {

TEST(BusyPercent, PrivilegedTimeIncludesIdle) {
    struct Row {
        SystemTimes oldest, newest;
        uint32_t percent;
    } rows[] = {
        {{0, 0, 0}, {50, 100, 0}, 50},        // half the kernel time idle
        {{0, 0, 0}, {0, 0, 100}, 100},        // all user
        {{10, 20, 30}, {10, 20, 30}, 0},      // no time passed
        {{0, 0, 0}, {80, 80, 20}, 20},        // (80 + 20 - 80) / 100
        {{0, 0, 0}, {120, 80, 20}, 0},        // more idle than time: none busy
        {{100, 100, 100}, {0, 200, 200}, 0},  // a counter ran backwards
        {{0, 1000, 0}, {2, 1002, 1}, 33},     // 1 of 3 busy, rounded down
    };
    for (const Row& row : rows)
        EXPECT_EQ(BusyPercent(row.oldest, row.newest), row.percent)
            << row.newest.idle << " " << row.newest.kernel << " " << row.newest.user;
}

class CpuUsageThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 10 counter queries to a millisecond: a spin that yields calls
        // Sleep(0) nine times.
        clock.SetFrequency(10000000);
        clock.SetCounterStep(1000);
    }
    // Runs the thread's body here until `samples` samples have been taken.
    void RunFor(uint64_t samples) {
        std::atomic<int32_t> requests{1};
        system.OnTimesRead([&](uint64_t reads) {
            if (reads == samples) requests = 0;
        });
        RunCpuUsage(clock, system, threads, requests, clock.PerformanceFrequency());
    }
    winsim::FakeJournal journal;
    winsim::FakeClock clock{journal};
    winsim::FakeSystemInfo system{journal};
    winsim::FakeThreads threads{journal};
};

TEST_F(CpuUsageThreadTest, YieldsFromTheFiftiethSampleWhileAtLeastTwentyPercentBusy) {
    struct Row {
        uint32_t busy;
        uint64_t samples;
        uint64_t sleeps;
    } rows[] = {
        {100, 49, 0},      // the ring is not full yet
        {100, 50, 9},      // the first full ring: one spin that yields
        {20, 60, 11 * 9},  // from the 50th sample on, every spin yields
        {19, 60, 0},      {0, 200, 0},
    };
    for (const Row& row : rows) {
        winsim::FakeClock fresh(journal);
        fresh.SetFrequency(10000000);
        fresh.SetCounterStep(1000);
        std::atomic<int32_t> requests{1};
        winsim::FakeSystemInfo sys(journal);
        sys.SetBusyPercent(row.busy);
        sys.OnTimesRead([&](uint64_t reads) {
            if (reads == row.samples) requests = 0;
        });
        RunCpuUsage(fresh, sys, threads, requests, 10000000);
        EXPECT_EQ(sys.TimesReads(), row.samples);
        EXPECT_EQ(fresh.Sleeps(0), row.sleeps)
            << row.busy << "% busy, " << row.samples << " samples";
        EXPECT_EQ(fresh.CounterQueries(), row.samples * 11) << "one millisecond spun per sample";
    }
}

TEST_F(CpuUsageThreadTest, RunsAtIdlePriorityAndEndsWhenNoRequestIsLeft) {
    std::atomic<int32_t> none{0};
    RunCpuUsage(clock, system, threads, none, 10000000);
    EXPECT_EQ(system.TimesReads(), 0u);
    EXPECT_EQ(threads.IdlePriorityCalls(), 1u);

    system.FailTimes(true);
    system.SetBusyPercent(100);
    RunFor(80);
    EXPECT_EQ(clock.Sleeps(0), 0u) << "unread times count as idle";
}

TEST_F(CpuUsageThreadTest, TraceLinesOnlyWithVendorRequestTracing) {
    test::ResetProcessState();
    char path[] = "/tmp/winusage-log-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(InstallLogFile(fdopen(fd, "w"), 0));
    g_privateFlags = kFlagLogDebug;
    RunFor(3);
    g_privateFlags = kFlagLogDebug | kFlagDeviceTrace;
    RunFor(6);
    g_privateFlags = kFlagLogError | kFlagDeviceTrace;  // not at debug level
    RunFor(9);
    CloseLogFile();
    std::FILE* file = std::fopen(path, "r");
    ASSERT_TRUE(file);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    unlink(path);
    EXPECT_EQ(test::LinesOf(std::string(text, n)),
              (std::vector<std::string>{"thread_cpu_usage: <--", "thread_cpu_usage: -->"}));
    test::ResetProcessState();
}

}  // namespace
}  // namespace vandrel::win
