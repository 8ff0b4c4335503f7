// The start-up report's lines: the computer text from the BIOS values, the
// memory in M or G, and the system version from its two sources.
#include <gtest/gtest.h>

#include "sim/win/fake_registry.h"
#include "sim/win/fake_system_info.h"
#include "win/startup_report.h"

namespace vandrel::win {
namespace {

// Checks the text of each start-up report line against literal strings, with the values behind it
// supplied by a fake registry or a fake system information source. Missing values are part of the
// contract: a line either falls back to another source, shows zeros or comes back empty, and a
// lookup never fails the report. The fakes share a journal, which has to be made before them
// because they take it in their constructors.
const WideString kBios = VWTEXT("HARDWARE\\DESCRIPTION\\System\\BIOS");

// The family is added only if the text so far does not already contain it, with case respected:
// "Box" is found in "Maker Box 9" and dropped, while "box" is not found and is added.
TEST(StartupReport, ComputerLineNamesTheFamilyOnlyWhenNew) {
    struct Row {
        const WCHAR* maker;  // null: value missing
        const WCHAR* product;
        const WCHAR* family;
        const char* line;
    } rows[] = {
        {VWTEXT("Maker"), VWTEXT("Box 9"), VWTEXT("Series X"), "computer: Maker Box 9, Series X"},
        {VWTEXT("Maker"), VWTEXT("Box 9"), VWTEXT("Box"), "computer: Maker Box 9"},
        {VWTEXT("Maker"), VWTEXT("Box 9"), VWTEXT("Maker"), "computer: Maker Box 9"},
        {VWTEXT("Maker"), VWTEXT("Box 9"), VWTEXT("box"), "computer: Maker Box 9, box"},
        {VWTEXT("Maker"), VWTEXT("Box 9"), VWTEXT(""), "computer: Maker Box 9"},
        {nullptr, VWTEXT("Box 9"), nullptr, "computer: Box 9"},
        {VWTEXT(""), VWTEXT("Box 9"), VWTEXT("Series"), "computer: Box 9, Series"},
        {VWTEXT("Maker"), VWTEXT(""), VWTEXT("Series"), ""},  // the product is required
        {VWTEXT("Maker"), nullptr, VWTEXT("Series"), ""},
    };
    for (const Row& row : rows) {
        winsim::FakeJournal journal;
        winsim::FakeRegistry registry(journal);
        const auto put = [&](const WCHAR* name, const WCHAR* text) {
            if (text) registry.PutString(RegRoot::kLocalMachine, kBios, name, text);
        };
        put(VWTEXT("SystemManufacturer"), row.maker);
        put(VWTEXT("SystemProductName"), row.product);
        put(VWTEXT("SystemFamily"), row.family);
        // The key exists even where a row leaves values out, so these rows test missing values and
        // not a missing key.
        registry.AddKey(RegRoot::kLocalMachine, kBios);
        EXPECT_EQ(ComputerLine(registry), row.line);
        // Holds for the rows that give an empty line too, so the early way out also closes the
        // key.
        EXPECT_EQ(registry.OpenKeys(), 0u);
    }
    winsim::FakeJournal journal;
    winsim::FakeRegistry empty(journal);
    EXPECT_EQ(ComputerLine(empty), "") << "no BIOS key";
    EXPECT_EQ(ProcessorLine(empty), "");
}

TEST(StartupReport, MemoryInWholeGibibytesOrElseMebibytes) {
    struct Row {
        uint64_t kib;
        const char* line;
    } rows[] = {
        {16777216, "mem: 16G"},           {1048576, "mem: 1G"}, {1048575, "mem: 1023M"},
        {16777216 + 1024, "mem: 16385M"},  // not a whole number of GiB
        {8388607, "mem: 8191M"},          {2048, "mem: 2M"},    {0, "mem: 0M"},
    };
    // Division drops the remainder: 1048575 KiB is just under 1024 MiB and prints as 1023M. Zero
    // counts as mebibytes, not as a whole number of gibibytes.
    for (const Row& row : rows) EXPECT_EQ(MemoryLine(row.kib), row.line) << row.kib;
}

TEST(StartupReport, MemoryAndVersionFallBackToTheirSecondSource) {
    winsim::FakeJournal journal;
    winsim::FakeSystemInfo system(journal);
    system.SetInstalledMemoryKiB(8388608);
    system.SetTotalPhysicalBytes(8ull << 30);
    EXPECT_EQ(MemoryKiB(system), 8388608u);
    system.SetInstalledMemoryKiB(std::nullopt);
    // 8192 MiB less 300 MiB gives the 7892M expected below.
    system.SetTotalPhysicalBytes((8ull << 30) - (300ull << 20));  // less than installed
    EXPECT_EQ(MemoryLine(MemoryKiB(system)), "mem: 7892M");

    system.SetRtlVersion(OsVersion{10, 0, 22631});
    system.SetReportedVersion(OsVersion{6, 2, 9200});
    EXPECT_EQ(OsLine(system), "os: win, 10.0.22631");
    system.SetRtlVersion(std::nullopt);
    EXPECT_EQ(OsLine(system), "os: win, 6.2.9200");
    system.SetReportedVersion(std::nullopt);
    EXPECT_EQ(OsLine(system), "os: win, 0.0.0");
}

}  // namespace
}  // namespace vandrel::win
