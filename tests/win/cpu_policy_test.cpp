// The processor policies driven by the cameras' latency requests: policy 1
// changes the active power scheme's idle thresholds once for any number of
// streaming cameras and restores them after the last; policy 2 runs one
// usage thread on machines with two processors or more; the unload restores
// what is still changed and never joins a thread.
#include <gtest/gtest.h>

#include "startup_fixture.h"
#include "vandrelcam.h"
#include "win/idle_thresholds.h"

namespace vandrel::win::test {
namespace {

const Guid kBalanced = {
    0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
const Guid kSaver = {0xA1841308, 0x3541, 0x4FAB, {0xBC, 0x81, 0xF7, 0x15, 0x56, 0xF2, 0x0B, 0x4A}};

constexpr uint64_t kUsbFlags = 0;  // a model without frame memory
constexpr bool kAc = true, kDc = false;

// The six values of a scheme: [setting][AC, DC].
using Values = std::array<std::array<std::optional<DWORD>, 2>, kIdleSettingCount>;

// Drives the policies through the same latency requests that streams make, against fake system
// services. A test sets the active scheme and seeds its values before InitPolicy, then pairs Start
// with Stop and reads the scheme or the call counts.
class CpuPolicyTest : public StartupTest {
  protected:
    // An empty value is skipped, not erased: whatever the scheme already holds there stays. Index
    // 0 is AC and 1 is DC, as in Read.
    void Seed(const Guid& scheme, const Values& values) {
        for (int s = 0; s < kIdleSettingCount; ++s)
            for (const bool ac : {kAc, kDc})
                if (const auto v = values[s][ac ? 0 : 1])
                    fakes_.powrprof.PutDword(scheme, kIdleSettings[s].id, ac, *v);
    }
    // A value that does not read as a DWORD comes back empty, so whole schemes can be compared
    // with one EXPECT_EQ.
    Values Read(const Guid& scheme) const {
        Values values;
        for (int s = 0; s < kIdleSettingCount; ++s)
            for (const bool ac : {kAc, kDc})
                values[s][ac ? 0 : 1] = fakes_.powrprof.Dword(scheme, kIdleSettings[s].id, ac);
        return values;
    }
    // The count runs on through a test: a full change and its undoing make 6 + 6 = 12.
    size_t Writes() const {
        return fakes_.powrprof.Calls("PowerWriteACValueIndex") +
               fakes_.powrprof.Calls("PowerWriteDCValueIndex");
    }
    size_t Applies() const { return fakes_.powrprof.Calls("PowerSetActiveScheme"); }
    // The switch must be in place before Init, which settles the policy for the requests that
    // follow.
    void InitPolicy(DWORD policy) {
        SetSwitch(VWTEXT("CpuPolicy"), policy);
        Init();
    }
    // The defaults make a request that counts; tests pass other flags or a negative value to make
    // one that does not.
    void Start(uint64_t flags = kUsbFlags, int32_t value = 0) {
        CpuLatencyRequest(true, flags, value);
    }
    void Stop(uint64_t flags = kUsbFlags, int32_t value = 0) {
        CpuLatencyRequest(false, flags, value);
    }

    // Scaling 5, demote 40, promote 60 on both sources: all six need changing.
    const Values kFound = {{{5, 5}, {40, 40}, {60, 60}}};
    // What policy 1 writes while a camera streams: scaling 0, demote 100 and promote 100, on AC
    // and DC alike.
    const Values kStreaming = {{{0, 0}, {100, 100}, {100, 100}}};
};

// The requests take the number of streams through 1, 2, 1, 0. Only the step up from 0 and the step
// back to 0 may touch the scheme.
TEST_F(CpuPolicyTest, TwoStreamingCamerasMakeOneChangeUndoneAfterBothStop) {
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kFound);
    InitPolicy(1);
    Start();
    EXPECT_EQ(Read(kBalanced), kStreaming);
    // Three settings on two power sources, all different from the streaming values.
    EXPECT_EQ(Writes(), 6u);
    EXPECT_EQ(Applies(), 1u) << "the changed scheme is applied";
    Start();
    Stop();
    EXPECT_EQ(Writes(), 6u) << "the second camera and the first stop change nothing";
    EXPECT_EQ(Read(kBalanced), kStreaming);
    Stop();
    EXPECT_EQ(Read(kBalanced), kFound);
    EXPECT_EQ(Writes(), 12u);
    EXPECT_EQ(Applies(), 2u) << "still the active scheme: applied again";
    EXPECT_EQ(fakes_.powrprof.Outstanding(), 0u) << "every active-scheme copy freed";
    Stop();
    EXPECT_EQ(Writes(), 12u) << "a stop without a start does nothing";
}

TEST_F(CpuPolicyTest, OnlyValuesThatDifferAndReadAsDwordsAreChanged) {
    fakes_.powrprof.SetActive(kBalanced);
    // Scaling: AC already 0, DC 7; demote: AC 40, DC already 100; promote:
    // AC a DWORD of 8 bytes and DC 4 bytes of another type, neither counts.
    const Values found = {{{0, 7}, {40, 100}, {std::nullopt, std::nullopt}}};
    Seed(kBalanced, found);
    // Seed leaves the promote values out, so these two are put in by hand: one has the right type
    // but the wrong length, the other the right length but the wrong type.
    fakes_.powrprof.PutValue(kBalanced, kIdleSettings[2].id, kAc, kRegDword,
                             {60, 0, 0, 0, 0, 0, 0, 0});
    fakes_.powrprof.PutValue(kBalanced, kIdleSettings[2].id, kDc, kRegBinary, {60, 0, 0, 0});
    InitPolicy(1);
    Start();
    // Only scaling on DC (7 to 0) and demote on AC (40 to 100) are written. The undoing writes the
    // same two back, hence 4 at the end.
    EXPECT_EQ(Writes(), 2u);
    const Values streaming = {{{0, 0}, {100, 100}, {std::nullopt, std::nullopt}}};
    EXPECT_EQ(Read(kBalanced), streaming);
    Stop();
    EXPECT_EQ(Read(kBalanced), found);
    EXPECT_EQ(Writes(), 4u);
}

TEST_F(CpuPolicyTest, NothingToChangeOrNoActiveScheme) {
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kStreaming);
    InitPolicy(1);
    Start();
    Stop();
    EXPECT_EQ(Writes(), 0u);
    // A scheme that needed no write is not applied either.
    EXPECT_EQ(Applies(), 0u);

    // The Stop above brought the count back to 0, so the next Start is a first one again and looks
    // for the active scheme anew.
    fakes_.powrprof.SetActive(std::nullopt);
    Seed(kBalanced, kFound);
    Start();
    Stop();
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(Read(kBalanced), kFound);
}

TEST_F(CpuPolicyTest, ASchemeSwitchedWhileStreamingIsRestoredButNotReapplied) {
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kFound);
    InitPolicy(1);
    Start();
    fakes_.powrprof.SetActive(kSaver);  // the user picks another scheme
    Stop();
    // The old values go back to the scheme they came from, not to the one now active. Applying it
    // again would override the user's choice, so Applies stays at 1.
    EXPECT_EQ(Read(kBalanced), kFound);
    EXPECT_EQ(Applies(), 1u);
    EXPECT_EQ(fakes_.powrprof.Active(), kSaver);
}

TEST_F(CpuPolicyTest, RequestsThatDoNotCount) {
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kFound);
    InitPolicy(1);
    Start(MF_DDR);  // frame memory: no request
    Start(kUsbFlags, -1);
    EXPECT_EQ(Writes(), 0u);
    Start(MF_DDR_ALIAS);  // counts for this policy
    EXPECT_EQ(Writes(), 6u);
    // These stops must be ignored just as their starts were; if either counted, the one real
    // stream would seem over and the values would already be restored.
    Stop(MF_DDR);
    Stop(kUsbFlags, -1);
    EXPECT_EQ(Read(kBalanced), kStreaming);
    // A plain stop ends the stream begun with MF_DDR_ALIAS: under this policy the requests share
    // one count.
    Stop();
    EXPECT_EQ(Read(kBalanced), kFound);
}

TEST_F(CpuPolicyTest, MissingPowerFunctionsFallBackToTheUsageThread) {
    for (const char* missing : {"PowerReadDCValue", "PowerSetActiveScheme"}) {
        // Each round begins from an unloaded state with an empty journal, so the counts of 1 below
        // belong to this round alone.
        Shutdown(false, 1000);
        ResetProcessState();
        fakes_.journal.Clear();
        CaptureLog();
        fakes_.powrprof.RemoveEntry(missing);
        // The log level must be set before the start, since the line looked for is written during
        // it.
        SetSwitch(VWTEXT("LogLevel"), 1);
        InitPolicy(1);
        const std::vector<std::string> lines = LogLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "InitDll: failed to init powrprof, force cpu policy to usage"),
                  lines.end())
            << missing;
        EXPECT_EQ(fakes_.journal.Count("clock.frequency"), 1u) << "policy 2 reads the frequency";
        Start();
        EXPECT_EQ(fakes_.journal.Count("threads.start"), 1u);
        Stop();
        EXPECT_EQ(fakes_.journal.Count("threads.join"), 1u);
        fakes_.threads.JoinReleased();
        CloseLogFile();
    }
}

TEST_F(CpuPolicyTest, SystemsOfVersionFiveOrOlderBindNothing) {
    fakes_.system.SetReportedVersion(OsVersion{5, 1, 2600});
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kFound);
    InitPolicy(1);
    Start();
    Stop();
    // An old system is not treated like one with missing functions: the library is not even
    // loaded, and no usage thread takes its place.
    EXPECT_EQ(fakes_.journal.Count("modules.load powrprof.dll"), 0u);
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(fakes_.threads.Started(), 0u);
}

TEST_F(CpuPolicyTest, PolicyZeroDoesNothing) {
    fakes_.powrprof.SetActive(kBalanced);
    Seed(kBalanced, kFound);
    InitPolicy(0);
    Start();
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(fakes_.threads.Started(), 0u);
    EXPECT_EQ(fakes_.journal.Count("modules.load powrprof.dll"), 0u);
    Stop();
}

TEST_F(CpuPolicyTest, OneUsageThreadWhileAnyCameraStreams) {
    InitPolicy(2);
    // Set before Start, so the thread's first read of the times cannot slip past unseen.
    fakes_.system.OnTimesRead([this](uint64_t reads) {
        if (reads == 1) fakes_.journal.Add("test.first times read");
    });
    Start();
    Start();
    ASSERT_TRUE(fakes_.journal.WaitFor("threads.idle"))
        << "the thread lowers itself to idle priority";
    // The thread samples the system times; the streams end only after its first sample.
    ASSERT_TRUE(fakes_.journal.WaitFor("test.first times read"));
    EXPECT_EQ(fakes_.threads.Started(), 1u);
    Stop();
    // One of the two streams is still running, so the thread must stay; the second stop joins it.
    EXPECT_EQ(fakes_.journal.Count("threads.join"), 0u);
    Stop();
    EXPECT_EQ(fakes_.journal.Count("threads.join"), 1u);
    Start();
    EXPECT_EQ(fakes_.threads.Started(), 2u) << "a new thread for the next stream";
    Stop();
}

TEST_F(CpuPolicyTest, NoUsageThreadOnOneProcessorOrForFrameMemory) {
    struct Row {
        DWORD processors;
        // MF_DDR_ALIAS counts as a request under policy 1 but starts no thread here, even with
        // four processors.
        uint64_t flags;
    } rows[] = {{1, kUsbFlags}, {4, MF_DDR_ALIAS}, {4, MF_DDR}};
    for (const Row& row : rows) {
        Shutdown(false, 1000);
        fakes_.system.SetProcessors(row.processors);
        InitPolicy(2);
        Start(row.flags);
        Stop(row.flags);
        EXPECT_EQ(fakes_.threads.Started(), 0u) << row.processors << " " << row.flags;
    }
}

TEST_F(CpuPolicyTest, UnloadRestoresPowerValuesStillChanged) {
    fakes_.powrprof.SetActive(kBalanced);
    // No Stop comes before the unload, so Shutdown itself must put the values back, on both ways
    // out. Seeding again gives the second round the same start.
    for (const bool processExit : {false, true}) {
        Seed(kBalanced, kFound);
        InitPolicy(1);
        Start();
        ASSERT_EQ(Read(kBalanced), kStreaming);
        Shutdown(processExit, 1000);
        EXPECT_EQ(Read(kBalanced), kFound) << (processExit ? "process exit" : "FreeLibrary");
    }
}

TEST_F(CpuPolicyTest, FreeLibraryWaitsForTheThreadsExitEventNotItsHandle) {
    InitPolicy(2);
    Start();
    ASSERT_TRUE(fakes_.journal.WaitFor("threads.idle"));
    // A Windows thread cannot finish exiting while DllMain holds the loader lock, so a join during
    // the unload could deadlock. The exit event is waited for instead, and the handle is released
    // without a join.
    Shutdown(false, 10000);
    EXPECT_EQ(fakes_.journal.Count("threads.join"), 0u);
    EXPECT_EQ(fakes_.journal.Count("threads.release"), 1u);
    EXPECT_EQ(fakes_.events.OpenEvents(), 0u)
        << "the thread had set its exit event, closed after it";
    fakes_.threads.JoinReleased();
}

TEST_F(CpuPolicyTest, AThreadThatDoesNotEndIsWaitedForOnlyBounded) {
    InitPolicy(2);
    // Held before Start, so the thread gets stuck in its counter query. WaitForHeldQuery then
    // makes sure it is there before the unload begins.
    fakes_.clock.HoldCounter();
    Start();
    ASSERT_TRUE(fakes_.clock.WaitForHeldQuery());
    // The thread cannot set its event while held, so this wait runs out its limit of 20.
    Shutdown(false, 20);
    EXPECT_EQ(fakes_.journal.Count("threads.release"), 1u);
    EXPECT_EQ(fakes_.events.OpenEvents(), 1u)
        << "the exit event stays for the thread still running";
    // The thread must be let go before JoinReleased, which would otherwise wait for a thread that
    // is still held.
    fakes_.clock.ReleaseCounter();
    fakes_.threads.JoinReleased();
    EXPECT_TRUE(fakes_.journal.WaitFor("events.set")) << "the thread ends by itself once released";
}

TEST_F(CpuPolicyTest, ProcessExitLeavesTheThreadAlone) {
    InitPolicy(2);
    fakes_.clock.HoldCounter();
    Start();
    ASSERT_TRUE(fakes_.clock.WaitForHeldQuery());
    // An unbounded wait would never return while the thread is held.
    Shutdown(true, kInfinite);
    // The handle is still given up once, though nothing waited for the thread.
    EXPECT_EQ(fakes_.journal.Count("threads.release"), 1u);
    EXPECT_EQ(fakes_.journal.Count("threads.join"), 0u);
    fakes_.clock.ReleaseCounter();
    fakes_.threads.JoinReleased();
}

}  // namespace
}  // namespace vandrel::win::test
