// The HKLM load-time switches: each value's effect on the library-wide
// settings, its clamp, exact guard equality, and the type and size rule.
#include <gtest/gtest.h>

#include <functional>

#include "startup_fixture.h"
#include "win/hklm_switches.h"
#include "win/switch_guards.h"
#include "win/utf16.h"

namespace vandrel::win::test {
namespace {

// Everything the switches can change, in one comparable record.
struct Outcome {
    // A default Outcome is what a reading without any effective switch must give, so the tests
    // build their expectations by changing one.
    uint32_t flags =
        kFlagLogError | kFlagSimdAllowed | kFlagIppAllowed;  // the word before the switches
    LoadSettings settings;
    DWORD cpuPolicy = kCpuPolicyPowerScheme;

    // Compares field by field. A setting added to LoadSettings must be added here and to the
    // output operator below, or a switch that changes it would pass unnoticed.
    bool operator==(const Outcome& o) const {
        const LoadSettings& a = settings;
        const LoadSettings& b = o.settings;
        return flags == o.flags && cpuPolicy == o.cpuPolicy &&
               a.defectCorrectionAllowed == b.defectCorrectionAllowed &&
               a.ispGammaAllowed == b.ispGammaAllowed && a.ispMatrixAllowed == b.ispMatrixAllowed &&
               a.ispWbAllowed == b.ispWbAllowed &&
               a.pipelineMatrixAllowed == b.pipelineMatrixAllowed &&
               a.pipelineWbAllowed == b.pipelineWbAllowed &&
               a.frontendDequeLength == b.frontendDequeLength &&
               a.backendDequeLength == b.backendDequeLength && a.realTimeMode == b.realTimeMode &&
               a.grabDelayMs == b.grabDelayMs;
    }
};

// Lets a failed comparison print both records. The hex mode sticks to the stream, so it is
// switched back right after the flag word.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    const LoadSettings& s = o.settings;
    return out << std::hex << "flags 0x" << o.flags << std::dec << ", policy " << o.cpuPolicy
               << ", defect " << s.defectCorrectionAllowed << ", isp " << s.ispGammaAllowed
               << s.ispMatrixAllowed << s.ispWbAllowed << ", pipeline " << s.pipelineMatrixAllowed
               << s.pipelineWbAllowed << ", front " << s.frontendDequeLength << ", back "
               << s.backendDequeLength << ", realtime " << s.realTimeMode << ", grab delay "
               << s.grabDelayMs;
}

class HklmSwitchesTest : public StartupTest {
  protected:
    // Reads the switches from the library's defaults and a word with the
    // error level and both code paths allowed, as the start-up leaves it
    // before this step.
    Outcome Read(winsim::FakeRegistry& registry) {
        // The results land in process-wide variables, so each reading starts from a reset. The
        // flag word is assigned after it, so that the reset can't undo the starting level and code
        // paths.
        ResetProcessState();
        g_privateFlags = kFlagLogError | kFlagSimdAllowed | kFlagIppAllowed;
        // The processor policy comes back in the return value, while the other effects are read
        // from the globals after the call.
        const SwitchResults results = ReadHklmSwitches(registry);
        return Outcome{PrivateFlags(), g_loadSettings, results.cpuPolicy};
    }
    // Reads the fixture's own registry, the one the tests below fill.
    Outcome Read() { return Read(fakes_.registry); }
};

// Each row writes one value and describes its effect as a change to the default Outcome; an empty
// function means the value is ignored. Because the whole record is compared, a switch that also
// disturbs another setting fails its row.
TEST_F(HklmSwitchesTest, EachValueSetsItsSettingWithItsClampAndGuard) {
    using Change = std::function<void(Outcome&)>;
    // Three treatments appear here. Guarded values count on exact equality, so one above or below
    // does nothing. Numbers are clamped: both queue lengths to 2 through 1024, the policy and the
    // real-time mode to at most 2. LogLevel values outside its list leave the level alone. The
    // 0xFFFFFFFF rows pin unsigned comparison: read as -1, a FrontEnd value would give 2 instead
    // of 1024.
    struct Row {
        const WCHAR* name;
        DWORD value;
        // The log level rows clear the level bits before setting new ones, since a level replaces
        // the starting error level rather than adding to it. Guarded tracing sets two bits, 0x8000
        // and 0x10000. The lower-case pipelinewb row shows that names match without regard to
        // case.
        Change change;
    } rows[] = {
        {VWTEXT("DisableSIMD"), kDisableGuard, [](Outcome& o) { o.flags &= ~kFlagSimdAllowed; }},
        {VWTEXT("DisableSIMD"), kDisableGuard + 1, [](Outcome&) {}},
        {VWTEXT("DisableSIMD"), kDisableGuard - 1, [](Outcome&) {}},
        {VWTEXT("DisableSIMD"), 1, [](Outcome&) {}},
        {VWTEXT("DisableSIMD"), 0xFFFFFFFF, [](Outcome&) {}},
        {VWTEXT("DisableSIMD"), kLogTraceGuard, [](Outcome&) {}},
        {VWTEXT("DisableIPP"), kDisableGuard, [](Outcome& o) { o.flags &= ~kFlagIppAllowed; }},
        {VWTEXT("DisableIPP"), 1, [](Outcome&) {}},
        {VWTEXT("CpuPolicy"), 0, [](Outcome& o) { o.cpuPolicy = 0; }},
        {VWTEXT("CpuPolicy"), 2, [](Outcome& o) { o.cpuPolicy = 2; }},
        {VWTEXT("CpuPolicy"), 7, [](Outcome& o) { o.cpuPolicy = 2; }},
        {VWTEXT("DisableDefect"), 1,
         [](Outcome& o) { o.settings.defectCorrectionAllowed = false; }},
        {VWTEXT("DisableDefect"), 0, [](Outcome&) {}},
        {VWTEXT("LogLevel"), 1, [](Outcome& o) { o.flags = (o.flags & ~kLevelBits) | 0x100; }},
        {VWTEXT("LogLevel"), 2, [](Outcome& o) { o.flags = (o.flags & ~kLevelBits) | 0x200; }},
        {VWTEXT("LogLevel"), 3, [](Outcome& o) { o.flags = (o.flags & ~kLevelBits) | 0x40000; }},
        {VWTEXT("LogLevel"), 4, [](Outcome& o) { o.flags = (o.flags & ~kLevelBits) | 0x8000; }},
        {VWTEXT("LogLevel"), kLogTraceGuard,
         [](Outcome& o) { o.flags = (o.flags & ~kLevelBits) | 0x8000 | 0x10000; }},
        {VWTEXT("LogLevel"), 0, [](Outcome&) {}},
        {VWTEXT("LogLevel"), 5, [](Outcome&) {}},
        {VWTEXT("LogLevel"), kLogTraceGuard + 1, [](Outcome&) {}},
        {VWTEXT("SlowGrab"), 25, [](Outcome& o) { o.settings.grabDelayMs = 25; }},
        {VWTEXT("SlowGrab"), 0, [](Outcome& o) { o.settings.grabDelayMs = 0; }},
        {VWTEXT("FrontEnd"), 1, [](Outcome& o) { o.settings.frontendDequeLength = 2; }},
        {VWTEXT("FrontEnd"), 16, [](Outcome& o) { o.settings.frontendDequeLength = 16; }},
        {VWTEXT("FrontEnd"), 5000, [](Outcome& o) { o.settings.frontendDequeLength = 1024; }},
        {VWTEXT("FrontEnd"), 0xFFFFFFFF, [](Outcome& o) { o.settings.frontendDequeLength = 1024; }},
        {VWTEXT("BackEnd"), 0, [](Outcome& o) { o.settings.backendDequeLength = 2; }},
        {VWTEXT("BackEnd"), 1024, [](Outcome& o) { o.settings.backendDequeLength = 1024; }},
        {VWTEXT("BackEnd"), 1025, [](Outcome& o) { o.settings.backendDequeLength = 1024; }},
        {VWTEXT("RealTime"), 1, [](Outcome& o) { o.settings.realTimeMode = 1; }},
        {VWTEXT("RealTime"), 3, [](Outcome& o) { o.settings.realTimeMode = 2; }},
        {VWTEXT("RealTime"), 0xFFFFFFFF, [](Outcome& o) { o.settings.realTimeMode = 2; }},
        {VWTEXT("IspGamma"), 0, [](Outcome& o) { o.settings.ispGammaAllowed = false; }},
        {VWTEXT("IspGamma"), 2, [](Outcome&) {}},
        {VWTEXT("IspMatrix"), 0, [](Outcome& o) { o.settings.ispMatrixAllowed = false; }},
        {VWTEXT("IspWB"), 0, [](Outcome& o) { o.settings.ispWbAllowed = false; }},
        {VWTEXT("PipelineMatrix"), 0, [](Outcome& o) { o.settings.pipelineMatrixAllowed = false; }},
        {VWTEXT("PipelineWB"), 0, [](Outcome& o) { o.settings.pipelineWbAllowed = false; }},
        {VWTEXT("pipelinewb"), 0, [](Outcome& o) { o.settings.pipelineWbAllowed = false; }},
    };
    for (const Row& row : rows) {
        // A registry per row keeps earlier rows' values out. The journal comes first because the
        // registry is built on it.
        winsim::FakeJournal journal;
        winsim::FakeRegistry registry(journal);
        registry.PutDword(RegRoot::kLocalMachine, kSystemKey, row.name, row.value);
        Outcome expected;
        row.change(expected);
        EXPECT_EQ(Read(registry), expected) << NarrowUtf8(row.name) << " = " << row.value;
    }
}

// Both the type and the size must fit. The data spell out 16 in each rejected form, as text, as
// eight bytes or as two, so a reader that skipped either check would have something to take.
TEST_F(HklmSwitchesTest, OnlyDwordsOfFourBytesCount) {
    const auto put = [&](DWORD type, std::vector<BYTE> data) {
        // The same name is written each time, so each form replaces the one before it.
        fakes_.registry.Put(RegRoot::kLocalMachine, kSystemKey, VWTEXT("FrontEnd"), type, data);
    };
    const std::vector<BYTE> sixteen = {16, 0, 0, 0};
    for (const auto& [type, data] : std::vector<std::pair<DWORD, std::vector<BYTE>>>{
             {kRegBinary, sixteen},
             {kRegSz, {'1', 0, '6', 0, 0, 0}},
             {kRegQword, {16, 0, 0, 0, 0, 0, 0, 0}},
             {kRegDword, {16, 0}},
             {kRegDword, {16, 0, 0, 0, 0, 0, 0, 0}},
         }) {
        put(type, data);
        EXPECT_EQ(Read(), Outcome{}) << "type " << type << ", " << data.size() << " bytes";
    }
    // The control case: the very bytes refused as binary data are accepted once the type is right,
    // so the earlier refusal was due to the type.
    put(kRegDword, sixteen);
    EXPECT_EQ(Read().settings.frontendDequeLength, 16);
}

TEST_F(HklmSwitchesTest, SeveralValuesTogetherOrAnUnreadableKey) {
    // Has to come before the first SetSwitch, while the key doesn't exist yet.
    EXPECT_EQ(Read(), Outcome{}) << "no SYSTEM key";
    SetSwitch(VWTEXT("CpuPolicy"), 0);
    SetSwitch(VWTEXT("FrontEnd"), 9);
    // Needs the guard value to count, as the single-value rows show that 1 is ignored.
    SetSwitch(VWTEXT("DisableIPP"), kDisableGuard);
    Outcome expected;
    expected.cpuPolicy = 0;
    expected.settings.frontendDequeLength = 9;
    expected.flags &= ~kFlagIppAllowed;
    EXPECT_EQ(Read(), expected);
    // The three values are still stored and only opening the key fails. The reading must fall back
    // to the defaults as a whole, with nothing kept from the reading before.
    fakes_.registry.FailOpen(RegRoot::kLocalMachine, kSystemKey, kErrorAccessDenied);
    EXPECT_EQ(Read(), Outcome{});
}

}  // namespace
}  // namespace vandrel::win::test
