// The data source's settings store and the host rules it decides: REG_DWORD
// values under HKEY_CURRENT_USER\Software\Vandrel\twain.
#include <gtest/gtest.h>

#include "fakes/source_rig.h"
#include "twain/source/host_quirks.h"
#include "twain/source/settings_store.h"

namespace vandrel::twain::testing {
namespace {

using win::RegRoot;

// Relative to the registry root, which is passed separately in each call.
const win::WideString kKey = VWTEXT("Software\\Vandrel\\twain");

// Gives the value's four bytes in memory order, the form in which the fake registry holds data. On
// a little-endian machine 150 becomes 96 00 00 00 in hexadecimal.
std::vector<win::BYTE> Dword(win::DWORD value) {
    const auto* p = reinterpret_cast<const win::BYTE*>(&value);
    return {p, p + 4};
}

// Integers are held to 1 through 99, while booleans look at the stored number before any clamping.
// A stored 0 therefore reads as the integer 1 but as the flag false. Type and size must both match
// REG_DWORD, otherwise the fallback is returned as if the value were missing.
TEST(SettingsStore, ReadsClampIntegersAndFoldBooleans) {
    struct Row {
        const char* what;
        // The registry type and the raw bytes, kept apart so that a row can pair a type with data
        // of the wrong length.
        std::optional<std::pair<win::DWORD, std::vector<win::BYTE>>> stored;
        uint32_t integer;  // ReadRegInt with fallback 42
        bool flag;         // ReadRegBool with fallback true
    } rows[] = {
        {"missing", std::nullopt, 42, true},
        {"0", {{win::kRegDword, Dword(0)}}, 1, false},
        {"1", {{win::kRegDword, Dword(1)}}, 1, true},
        {"50", {{win::kRegDword, Dword(50)}}, 50, true},
        {"99", {{win::kRegDword, Dword(99)}}, 99, true},
        {"150", {{win::kRegDword, Dword(150)}}, 99, true},
        {"-1, compared unsigned", {{win::kRegDword, Dword(0xFFFFFFFF)}}, 99, true},
        {"a REG_BINARY of 4 bytes", {{win::kRegBinary, Dword(0)}}, 42, true},
        {"a REG_DWORD of 2 bytes", {{win::kRegDword, {0, 0}}}, 42, true},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        if (row.stored)
            rig.registry.Put(RegRoot::kCurrentUser, kKey, VWTEXT("Value"), row.stored->first,
                             row.stored->second);
        EXPECT_EQ(ReadRegInt(rig.registry, VWTEXT("Value"), 42), row.integer) << row.what;
        EXPECT_EQ(ReadRegBool(rig.registry, VWTEXT("Value"), true), row.flag) << row.what;
        // Each read has to close its key on every path, including a missing value and a wrong
        // type.
        EXPECT_EQ(rig.registry.OpenKeys(), 0u);
    }
    SourceRig rig;
    EXPECT_EQ(ReadRegInt(rig.registry, VWTEXT("Value"), 0), 0u) << "the fallback is not clamped";
    // A value of the same name under a neighbouring key must not be picked up.
    rig.registry.PutDword(RegRoot::kCurrentUser, VWTEXT("Software\\Vandrel\\dshow"),
                          VWTEXT("Value"), 5);
    EXPECT_EQ(ReadRegInt(rig.registry, VWTEXT("Value"), 7), 7u) << "only the source's own key";
}

// The limits apply on reading only: 150 is stored as 150 and comes back as 99.
TEST(SettingsStore, WritesCreateTheKey) {
    SourceRig rig;
    WriteRegBool(rig.registry, VWTEXT("IDD_EXPOSURE"), true);
    WriteRegInt(rig.registry, VWTEXT("Zoom"), 150);
    const auto flag = rig.registry.Get(RegRoot::kCurrentUser, kKey, VWTEXT("IDD_EXPOSURE"));
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->type, win::kRegDword);
    EXPECT_EQ(flag->data, Dword(1));
    EXPECT_EQ(rig.registry.Get(RegRoot::kCurrentUser, kKey, VWTEXT("Zoom"))->data, Dword(150))
        << "written unchanged";
    EXPECT_EQ(ReadRegInt(rig.registry, VWTEXT("Zoom"), 1), 99u) << "read back clamped";
    // A second write to the same name replaces the value. The fallback is true, so the false can
    // only come from the registry.
    WriteRegBool(rig.registry, VWTEXT("IDD_EXPOSURE"), false);
    EXPECT_FALSE(ReadRegBool(rig.registry, VWTEXT("IDD_EXPOSURE"), true));
    EXPECT_EQ(rig.registry.OpenKeys(), 0u);
}

// A value named "BGR" plus the host's file name, such as BGRscan.exe, overrules the built-in
// choice in both directions: 0 turns the swap off for imagecounter.exe and 1 turns it on for
// scan.exe. Without it the host name decides, regardless of case.
TEST(HostQuirks, RedAndBlueSwapForOneHostUnlessTheSettingSays) {
    struct Row {
        const win::WCHAR* host;
        std::optional<win::DWORD> setting;  // "BGR" + host
        bool swapped;
    } rows[] = {
        {VWTEXT("imagecounter.exe"), std::nullopt, true},
        {VWTEXT("ImageCounter.EXE"), std::nullopt, true},
        {VWTEXT("imagecounter.exe"), 0, false},
        {VWTEXT("scan.exe"), std::nullopt, false},
        {VWTEXT("scan.exe"), 1, true},
    };
    for (const Row& row : rows) {
        SourceRig rig(row.host);
        if (row.setting)
            rig.registry.PutDword(RegRoot::kCurrentUser, kKey,
                                  win::WideString(VWTEXT("BGR")) + row.host, *row.setting);
        // Remade after the setting is stored, so that the source under test starts with it in
        // place.
        rig.Remake(row.host);
        EXPECT_EQ(rig.source->swapRedBlue(), row.swapped);
    }
}

// The name is what follows the last separator, backslash or slash. A path that ends in a separator
// has an empty name, and one without any is returned whole.
TEST(HostQuirks, HostNameIsTheModulesFileName) {
    EXPECT_EQ(HostExecutableName(VWTEXT("C:\\Program Files\\Scan\\scan.exe")), VWTEXT("scan.exe"));
    EXPECT_EQ(HostExecutableName(VWTEXT("scan.exe")), VWTEXT("scan.exe"));
    EXPECT_EQ(HostExecutableName(VWTEXT("C:/apps/x.exe")), VWTEXT("x.exe"));
    EXPECT_EQ(HostExecutableName(VWTEXT("C:\\folder\\")), VWTEXT(""));
}

}  // namespace
}  // namespace vandrel::twain::testing
