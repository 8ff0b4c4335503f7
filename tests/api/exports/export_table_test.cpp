// The export table against the public header, the camera interface's slot
// table and the shared library's dynamic symbols: one list of 236 names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "api/camera/icam_slots.h"
#include "api/exports/export_narrowing.h"
#include "api/exports/export_table.h"
#include "header_text.h"

namespace vandrel {
namespace {

// Feeds the library's path to nm and keeps the third column of each line it prints. The pipe's
// deleter is pclose, so the pipe is closed on return; if popen gives null the loop is skipped and
// the set comes back empty.
std::set<std::string> DefinedSymbols(const char* library) {
    const std::string command = std::string("nm -D --defined-only ") + library;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe.get())) {
        char address[64], kind[8], name[256];
        // Each width is one less than its array, leaving room for the terminating zero. A line
        // with fewer than three fields adds no name.
        if (std::sscanf(line, "%63s %7s %255s", address, kind, name) == 3) names.insert(name);
    }
    return names;
}

// Compares by exact text against each slot name in turn, so a name that differs only in case is no
// slot.
bool IsSlot(const std::string& operation) {
    for (uint16_t i = 0; i < kIcamSlotCount; ++i)
        if (operation == IcamSlotName(static_cast<IcamSlot>(i))) return true;
    return false;
}

TEST(ExportTable, ListsTheHeaderInItsOrder) {
    const std::vector<std::string> declared = test::DeclaredExports();
    // The sizes must agree before the loop, which indexes both lists with the same i and would
    // otherwise run past the shorter one.
    ASSERT_EQ(declared.size(), kExportCount);
    for (size_t i = 0; i < kExportCount; ++i) EXPECT_EQ(kExportTable[i].name, declared[i]) << i;
}

TEST(ExportTable, ListsTheWindowsSectionOfTheHeaderApart) {
    const std::vector<std::string> declared = test::DeclaredExports("VANDRELCAM_WINDOWS_API");
    ASSERT_EQ(declared.size(), kWindowsExportCount);
    for (size_t i = 0; i < kWindowsExportCount; ++i)
        EXPECT_EQ(kWindowsExportTable[i].name, declared[i]) << i;
    const std::set<std::string> defined = DefinedSymbols(VANDRELCAM_SO_PATH);
    for (const ExportRow& row : kWindowsExportTable)
        EXPECT_EQ(defined.count(row.name), 0u) << row.name << " is the Windows builds' alone";
}

TEST(ExportTable, TheLibraryDefinesExactlyTheTablesNames) {
    std::set<std::string> table;
    for (const ExportRow& row : kExportTable) table.insert(row.name);
    // Comparing whole sets catches a name missing from the library as well as one it defines
    // beyond the table. Order plays no part here.
    EXPECT_EQ(DefinedSymbols(VANDRELCAM_SO_PATH), table);
}

TEST(ExportTable, EachHandleExportReachesAnOperationOfTheCamera) {
    const std::set<std::string> secondary = {"IStillImage", "ISerialNumber", "IVersion", "IUpdate"};
    for (const ExportRow& row : kExportTable) {
        SCOPED_TRACE(row.name);
        const std::string operation = row.operation;
        if (operation.empty()) continue;  // no handle
        // An operation is either a bare slot name or "Interface::Method". For one that starts with
        // "IVersion::" the scope is 8 and substr(0, 8) gives "IVersion"; the part after the colons
        // is not checked.
        const size_t scope = operation.find("::");
        if (scope == std::string::npos)
            EXPECT_TRUE(IsSlot(operation)) << operation << " is no slot of the camera interface";
        else
            EXPECT_EQ(secondary.count(operation.substr(0, scope)), 1u) << operation;
    }
}

// The exports' own argument rules.
TEST(ExportNarrowing, LedPeriodFlashActionAndGuideState) {
    struct Led {
        uint16_t state, period, passed;
    };
    // With state 2 a period below 500 is raised to 500, so 100 and 499 both become 500 while 500
    // and 700 stay. State 1 keeps its 100.
    for (const Led& c : {Led{2, 100, 500}, Led{1, 100, 100}, Led{2, 700, 700}, Led{2, 499, 500},
                         Led{2, 500, 500}, Led{0, 0, 0}}) {
        EXPECT_EQ(LedPeriod(c.state, c.period), c.passed) << c.state << " " << c.period;
    }
    struct Flash {
        uint32_t action;
        bool accepted;
        uint32_t passed;
    };
    // 0xFFFFFF is the largest action accepted, and an accepted action comes back with 0x2000000
    // added. 0x1000000 is the first value refused.
    for (const Flash& c : {Flash{0xFFFFFF, true, 0x2FFFFFF}, Flash{0, true, 0x2000000},
                           Flash{0x1000000, false, 0}, Flash{0xFFFFFFFF, false, 0}}) {
        uint32_t passed = 0;
        EXPECT_EQ(UserFlashAction(c.action, passed), c.accepted) << std::hex << c.action;
        if (c.accepted) {
            EXPECT_EQ(passed, c.passed);
        }
    }
    EXPECT_EQ(GuideStateAnswer(1), S_OK);
    EXPECT_EQ(GuideStateAnswer(0), S_FALSE);
}

}  // namespace
}  // namespace vandrel
