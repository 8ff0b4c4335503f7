// Typed registry reads: a DWORD counts only as REG_DWORD of exactly 4 bytes,
// a text only as REG_SZ that fits its buffer.
#include <gtest/gtest.h>

#include "sim/win/fake_registry.h"
#include "tests/win/value_bytes.h"
#include "win/registry_values.h"

namespace vandrel::win {
namespace {

using winsim::FakeJournal;
using winsim::FakeRegistry;

// Checks ReadRegDword and ReadRegString on a fake registry under the local-machine root. A test
// stores values, opens the key through RegKeyHolder, which closes it at the end of its scope, and
// passes the raw handle to the reader. The readers do not say why a value is unusable: a missing
// name or a wrong type gives no value for a DWORD and an empty string for a text.
const WideString kPath = VWTEXT("SYSTEM");

using test::Bytes;

TEST(RegistryValues, DwordNeedsTypeAndSizeExactly) {
    // The data is stored low byte first: 78 56 34 12 reads as 0x12345678. The REG_BINARY and
    // REG_SZ rows hold 4 bytes as well, so there the type alone causes the refusal.
    struct Row {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        std::optional<DWORD> expected;
    } rows[] = {
        {"REG_DWORD of 4 bytes", kRegDword, Bytes({0x78, 0x56, 0x34, 0x12}), 0x12345678},
        {"REG_DWORD of 2 bytes", kRegDword, Bytes({1, 0}), std::nullopt},
        {"REG_DWORD of 8 bytes", kRegDword, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"REG_DWORD of 0 bytes", kRegDword, {}, std::nullopt},
        {"REG_QWORD", kRegQword, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"REG_BINARY of 4 bytes", kRegBinary, Bytes({1, 0, 0, 0}), std::nullopt},
        {"REG_SZ", kRegSz, Bytes({'8', 0, 0, 0}), std::nullopt},
    };
    for (const Row& row : rows) {
        FakeJournal journal;
        FakeRegistry registry(journal);
        registry.Put(RegRoot::kLocalMachine, kPath, VWTEXT("FrontEnd"), row.type, row.data);
        RegKeyHolder key(registry);
        ASSERT_EQ(key.Open(RegRoot::kLocalMachine, kPath.c_str()), 0);
        EXPECT_EQ(ReadRegDword(registry, key.get(), VWTEXT("FrontEnd")), row.expected) << row.what;
        EXPECT_EQ(ReadRegDword(registry, key.get(), VWTEXT("BackEnd")), std::nullopt);
    }
}

TEST(RegistryValues, FailedQueryAndClosedKeyReadAsMissing) {
    FakeJournal journal;
    FakeRegistry registry(journal);
    // A valid word that would read as 2, so the missing result below comes from the failed query.
    registry.PutDword(RegRoot::kLocalMachine, kPath, VWTEXT("CpuPolicy"), 2);
    registry.FailQuery(VWTEXT("CpuPolicy"), kErrorAccessDenied);
    {
        RegKeyHolder key(registry);
        ASSERT_EQ(key.Open(RegRoot::kLocalMachine, kPath.c_str()), 0);
        EXPECT_EQ(ReadRegDword(registry, key.get(), VWTEXT("CpuPolicy")), std::nullopt);
        EXPECT_EQ(registry.OpenKeys(), 1u);
    }
    EXPECT_EQ(registry.OpenKeys(), 0u) << "the holder closes its key";
    // A null key, as a holder has when nothing was opened, reads as missing too.
    EXPECT_EQ(ReadRegDword(registry, nullptr, VWTEXT("CpuPolicy")), std::nullopt);
}

TEST(RegistryValues, StringFitsItsBufferAndEndsAtTheFirstNul) {
    FakeJournal journal;
    FakeRegistry registry(journal);
    const WideString bios = VWTEXT("HARDWARE\\DESCRIPTION\\System\\BIOS");
    const auto root = RegRoot::kLocalMachine;
    registry.PutString(root, bios, VWTEXT("SystemProductName"), VWTEXT("Box 9"));
    // The terminator counts towards the 256 bytes: 128 characters and a NUL take 129 * 2 = 258 and
    // are refused, while the 127 below take exactly 256.
    registry.PutString(root, bios, VWTEXT("Long"), WideString(128, VWTEXT('x')));  // 258 bytes
    registry.PutString(root, bios, VWTEXT("Fits"), WideString(127, VWTEXT('y')));  // 256 bytes
    registry.Put(root, bios, VWTEXT("Expand"), kRegExpandSz, Bytes({'a', 0, 0, 0}));
    // No terminator is stored. The size bounds the text, so 4 bytes give the two characters "ab".
    registry.Put(root, bios, VWTEXT("Unended"), kRegSz, Bytes({'a', 0, 'b', 0}));
    // The size is 8 bytes, but the text ends at the first NUL and the "b" after it is dropped.
    registry.Put(root, bios, VWTEXT("Inner"), kRegSz, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0}));
    RegKeyHolder key(registry);
    ASSERT_EQ(key.Open(root, bios.c_str()), 0);
    const auto read = [&](const WCHAR* name) {
        // The limit is in bytes, not characters.
        return ReadRegString(registry, key.get(), name, 256);
    };
    EXPECT_EQ(read(VWTEXT("SystemProductName")), VWTEXT("Box 9"));
    EXPECT_EQ(read(VWTEXT("Long")), WideString());
    EXPECT_EQ(read(VWTEXT("Fits")), WideString(127, VWTEXT('y')));
    EXPECT_EQ(read(VWTEXT("Expand")), WideString());
    EXPECT_EQ(read(VWTEXT("Unended")), VWTEXT("ab"));
    EXPECT_EQ(read(VWTEXT("Inner")), VWTEXT("a"));
    EXPECT_EQ(read(VWTEXT("Missing")), WideString());
}

}  // namespace
}  // namespace vandrel::win
