// The library's start-up and shut-down as a whole, on fakes: the order of the
// start-up's steps, the report a marker file receives, the processor
// features and count handed to the core, the other rooms' hooks, and the
// debugger lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "startup_fixture.h"
#include "win/switch_guards.h"

namespace vandrel::win::test {
namespace {

const WideString kBios = VWTEXT("HARDWARE\\DESCRIPTION\\System\\BIOS");
const WideString kCpu0 = VWTEXT("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");

// Hooks are plain functions, so they find the journal through this pointer. SetUp aims it at the
// current test's journal, and the hooks don't check it, so kHooks must be used within this fixture
// only.
winsim::FakeJournal* g_hookJournal = nullptr;
void CreateTable() {
    g_hookJournal->Add("hook.usb.create");
}
void DestroyTable() {
    g_hookJournal->Add("hook.usb.destroy");
}
// The wait time goes into the entry, so a test can see that the value given to Shutdown arrives
// here.
void StopNetwork(uint32_t waitMs) {
    g_hookJournal->Add("hook.net.stop " + std::to_string(waitMs));
}
const StartupHooks kHooks{CreateTable, DestroyTable, StopNetwork};

class LibraryStartupTest : public StartupTest {
  protected:
    // The base set-up comes first, and the values written here are added on top of it. They are
    // the names the report test expects in its computer and cpu lines.
    void SetUp() override {
        StartupTest::SetUp();
        g_hookJournal = &fakes_.journal;
        const auto root = RegRoot::kLocalMachine;
        fakes_.registry.PutString(root, kBios, VWTEXT("SystemManufacturer"), VWTEXT("Maker"));
        fakes_.registry.PutString(root, kBios, VWTEXT("SystemProductName"), VWTEXT("Box 9"));
        fakes_.registry.PutString(root, kBios, VWTEXT("SystemFamily"), VWTEXT("Series"));
        fakes_.registry.PutString(root, kCpu0, VWTEXT("ProcessorNameString"),
                                  VWTEXT("Example CPU @ 3.0GHz"));
    }
    // Index of the first journal entry that begins with `prefix`.
    size_t IndexOf(const std::vector<std::string>& entries, const std::string& prefix) {
        // A missing entry yields the list's size after reporting the failure, so the order checks
        // can go on without a special case.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].compare(0, prefix.size(), prefix) == 0) return i;
        ADD_FAILURE() << "no " << prefix;
        return entries.size();
    }
};

// DebuggerLogLine takes a va_list, so this wrapper turns ordinary arguments into one and ends it
// after the call.
void DebugLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebuggerLogLine(format, args);
    va_end(args);
}

TEST_F(LibraryStartupTest, InitDllRunsItsStepsInOrder) {
    // Policy 2 is what makes the last step, the clock frequency query, part of this run.
    SetSwitch(VWTEXT("CpuPolicy"), 2);
    Init(kHooks);
    const std::vector<std::string> j = fakes_.journal.Entries();
    const char* steps[] = {
        "modules.filename",            // 1. marker files beside the library
        "files.exists",                //
        "system.cpuid 0",              // 2. processor features
        "system.cpuid 1",              //
        "system.cpuid 7",              //
        "registry.open HKLM\\SYSTEM",  // 3. the switches
        "registry.query PipelineWB",   //
        "hook.usb.create",             // 4. handle table, processor count
        "system.processors",           //
        "registry.open HKLM\\HARDWARE\\DESCRIPTION\\System\\BIOS",  // 5. report
        "clock.frequency",                                          // 9. policy 2
    };
    // Comparing neighbours is enough, since the order carries over from pair to pair. The
    // positions are those of first entries, so a step that is repeated later doesn't disturb the
    // check.
    for (size_t i = 1; i < std::size(steps); ++i)
        EXPECT_LT(IndexOf(j, steps[i - 1]), IndexOf(j, steps[i]))
            << steps[i - 1] << " before " << steps[i];
    EXPECT_EQ(fakes_.journal.Count("files.exists"), 30u) << "every marker name is tried";

    // The switches in their table order, each read once.
    const size_t open = IndexOf(j, "registry.open HKLM\\SYSTEM");
    std::vector<std::string> queries;
    // Takes the unbroken run of queries after the key is opened, so any other journal entry in
    // between would cut the list short and fail the test. The 15 is the length of the prefix with
    // its trailing space.
    for (size_t i = open + 1; i < j.size() && j[i].rfind("registry.query ", 0) == 0; ++i)
        queries.push_back(j[i].substr(15));
    EXPECT_EQ(queries, (std::vector<std::string>{
                           "DisableSIMD", "DisableIPP", "CpuPolicy", "DisableDefect", "LogLevel",
                           "SlowGrab", "FrontEnd", "BackEnd", "RealTime", "IspGamma", "IspMatrix",
                           "IspWB", "PipelineMatrix", "PipelineWB"}));
    // Covers the BIOS and processor keys read for the report as well as the switches.
    EXPECT_EQ(fakes_.registry.OpenKeys(), 0u) << "every key read is closed";
}

TEST_F(LibraryStartupTest, AMarkerFileReceivesTheReport) {
    const WideString marker = VWTEXT("C:\\Program Files\\Vandrel\\vandrelcam.debug.log");
    // The file must exist before Init, which looks for markers as its first step.
    fakes_.files.Add(marker);
    Init();
    EXPECT_EQ(LinesOf(fakes_.files.Content(marker)), (std::vector<std::string>{
                                                         "sdk: vandrelcam.dll, 3.12.20261221",
                                                         "computer: Maker Box 9, Series",
                                                         "cpu: Example CPU @ 3.0GHz",
                                                         "mem: 16G",
                                                         "os: win, 10.0.19045",
                                                         "arch: x64",
                                                         "log: debug",
                                                         "cpu = 4, simd = true, ipp = true",
                                                     }));
    // No LogLevel switch is set, so the level comes from the marker. Equality over the level bits
    // also shows that no second level remains beside it.
    EXPECT_EQ(PrivateFlags() & kLevelBits, kFlagLogDebug);
}

TEST_F(LibraryStartupTest, GuardedSwitchesShowInTheReport) {
    CaptureLog();
    // The report can show these values only if it is written after the switches are read, so this
    // also guards the order of those steps. DisableIPP is left unset, so ipp stays true.
    SetSwitch(VWTEXT("DisableSIMD"), kDisableGuard);
    SetSwitch(VWTEXT("LogLevel"), 3);
    fakes_.system.SetProcessors(12);
    Init();
    const std::vector<std::string> lines = LogLines();
    // A fatal check, because size() - 2 would wrap around on a shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "log: detail");
    EXPECT_EQ(lines.back(), "cpu = 12, simd = false, ipp = true");
}

TEST_F(LibraryStartupTest, ProcessorFeaturesComeFromCpuid) {
    // Leaf 1's ECX carries SSSE3 in bit 9 and SSE4.1 in bit 19; leaf 7's EBX carries AVX2 in bit
    // 5. The third row sets each leaf 7 bit except that one.
    struct Row {
        uint32_t highestLeaf, leaf1Ecx, leaf7Ebx;
        bool ssse3, sse41, avx2;
    } rows[] = {
        {7, 1u << 9, 0, true, false, false},
        {7, 1u << 19, 1u << 5, false, true, true},
        {7, (1u << 9) | (1u << 19), ~(1u << 5), true, true, false},
        {6, (1u << 9) | (1u << 19), 1u << 5, true, true, false},  // no leaf 7: no AVX2
    };
    for (const Row& row : rows) {
        ResetProcessState();
        // Without a shut-down the next Init would do nothing and the row would see the features of
        // the row before.
        Shutdown(false, 1000);
        fakes_.system.SetCpuid(0, 0, {row.highestLeaf, 0, 0, 0});
        fakes_.system.SetCpuid(1, 0, {0, 0, row.leaf1Ecx, 0});
        // Leaf 7 is scripted even when the highest leaf is 6, so the last row passes only if the
        // reported maximum is respected.
        fakes_.system.SetCpuid(7, 0, {0, row.leaf7Ebx, 0, 0});
        Init();
        EXPECT_EQ(g_simdSsse3, row.ssse3) << row.leaf1Ecx;
        EXPECT_EQ(g_simdSse41, row.sse41) << row.leaf1Ecx;
        EXPECT_EQ(g_simdAvx2, row.avx2) << row.highestLeaf << " " << row.leaf7Ebx;
        // Whether a code path is allowed depends on the switches, not on the features found, so
        // both flags stay set in each row.
        EXPECT_EQ(PrivateFlags() & (kFlagSimdAllowed | kFlagIppAllowed),
                  kFlagSimdAllowed | kFlagIppAllowed);
    }
}

TEST_F(LibraryStartupTest, ProcessorCountReachesTheCore) {
    fakes_.system.SetProcessors(6);
    Init();
    EXPECT_EQ(g_cpuCount, 6u);
    // Needed for the second Init to run at all and pick up the new count; a count of 0 must then
    // become 1.
    Shutdown(false, 1000);
    fakes_.system.SetProcessors(0);
    Init();
    EXPECT_EQ(g_cpuCount, 1u) << "at least one";
}

TEST_F(LibraryStartupTest, OnlyTheFirstInitRunsUntilShutdown) {
    Init();
    // The second and third Init are judged by how far this count moves, not by its absolute value.
    const size_t reads = fakes_.journal.Count("registry.open HKLM\\SYSTEM");
    Init();
    EXPECT_EQ(fakes_.journal.Count("registry.open HKLM\\SYSTEM"), reads);
    Shutdown(false, 1000);
    Init();
    EXPECT_EQ(fakes_.journal.Count("registry.open HKLM\\SYSTEM"), reads + 1);
}

TEST_F(LibraryStartupTest, HooksRunAtLoadAndUnload) {
    Init(kHooks);
    Shutdown(false, 250);
    // The table is destroyed before the network is stopped, and the 250 passed to Shutdown reaches
    // the network hook.
    EXPECT_EQ(
        fakes_.journal.Matching("hook."),
        (std::vector<std::string>{"hook.usb.create", "hook.usb.destroy", "hook.net.stop 250"}));

    // Clears the first load's entries, so the list below belongs to the second load and unload
    // alone.
    fakes_.journal.Clear();
    Init(kHooks);
    // The first argument says that the process is exiting; the USB table is still destroyed, but
    // the network hook is skipped.
    Shutdown(true, 250);
    EXPECT_EQ(fakes_.journal.Matching("hook."),
              (std::vector<std::string>{"hook.usb.create", "hook.usb.destroy"}))
        << "at process exit the network threads are left alone";
}

TEST_F(LibraryStartupTest, DebuggerLinesWhileTheLibraryIsLoaded) {
    DebugLine("%s", "before");
    Init();
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms, which the line shows as 1:02:03.004; the number in
    // the next brackets is the thread id.
    fakes_.clock.SetTick(3723004);
    fakes_.threads.SetThreadId(7);
    // Mixes narrow and wide text: the accented letter, U+00E9, must come out as the two UTF-8
    // bytes C3 A9.
    DebugLine("%s: %ls, %d", "open", VWTEXT("G3M\u00e9"), -3);
    Shutdown(false, 1000);
    DebugLine("%s", "after");
    // One text in the list proves that the lines logged before Init and after Shutdown were both
    // dropped.
    EXPECT_EQ(fakes_.debug.Texts(),
              (std::vector<std::string>{"#:[1:02:03.004][7]open: G3M\xC3\xA9, -3\n"}));
}

}  // namespace
}  // namespace vandrel::win::test
