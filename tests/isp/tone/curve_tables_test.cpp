/*
 * Checks which curve table comes out for each combination of bit depth, pipeline flags and user
 * curves. A test fills CurveSettings, lets UpdateCurveTable prepare a CurveTable, then asks
 * GetCurveTableByte or GetCurveTableUshort for a pointer. That pointer may lead to a built-in
 * table, to the caller's buffer or to storage inside the CurveTable, so several checks compare
 * addresses instead of contents.
 */
#include "isp/tone/curve_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "isp/tone/builtin_curve.h"
#include "isp/tone/tone_curve.h"

namespace vandrel {
namespace {

CurveSettings Settings(uint8_t depth, uint32_t flags) {
    CurveSettings s;
    s.bitDepth = depth;
    s.pipeFlags = flags;
    return s;
}

TEST(CurveTables, CurveOneAtTwelveBitsSamplesTheBuiltinTable) {
    CurveTable table;
    const CurveSettings s = Settings(12, kPipeFlagCurveBuiltin);
    ASSERT_TRUE(UpdateCurveTable(s, table));
    const uint16_t* curve = GetCurveTableUshort(s, table, 12);
    ASSERT_NE(curve, nullptr);
    // A 12-bit index picks every sixteenth 16-bit entry and the value drops the same four bits:
    // entry 4095 reads built-in entry 65520 and shifts it right by 4.
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(curve[i], BuiltinCurve16()[16 * i] >> 4) << i;
    // At 16 bits the built-in table is used itself.
    const CurveSettings s16 = Settings(16, kPipeFlagCurveBuiltin);
    ASSERT_TRUE(UpdateCurveTable(s16, table));
    EXPECT_EQ(GetCurveTableUshort(s16, table, 16), BuiltinCurve16());
    // At 8 bits the built-in byte table.
    EXPECT_EQ(GetCurveTableByte(Settings(8, kPipeFlagCurveBuiltin), table), BuiltinCurve8());
}

TEST(CurveTables, UserCurvesOverrideTheSetting) {
    std::vector<uint16_t> user16(65536);
    for (uint32_t i = 0; i < 65536; ++i) user16[i] = static_cast<uint16_t>(65535 - i);
    std::vector<uint8_t> user8(256, 9);
    for (uint8_t depth = 9; depth <= 16; ++depth) {
        for (uint32_t flags : {0u, kPipeFlagCurveBuiltin, kPipeFlagCurveComputed}) {
            CurveTable table;
            CurveSettings s = Settings(depth, flags);
            s.userCurve16 = user16.data();
            ASSERT_TRUE(UpdateCurveTable(s, table));
            const uint16_t* curve = GetCurveTableUshort(s, table, depth);
            ASSERT_NE(curve, nullptr);
            const uint32_t shift = 16 - depth;
            // Index and value are shifted by the same amount. At depth 10 the shift is 6, so index
            // 97 reads user16[6208] = 59327, which becomes 926.
            for (uint32_t i = 0; i < (1u << depth); i += 97) {
                ASSERT_EQ(curve[i], user16[i << shift] >> shift) << int(depth);
            }
        }
    }
    CurveTable table;
    CurveSettings s8 = Settings(8, kPipeFlagCurveComputed);
    s8.userCurve8 = user8.data();
    ASSERT_TRUE(UpdateCurveTable(s8, table));
    // The user's buffer is handed out itself, not a copy, so it must outlive every use of the
    // returned pointer.
    EXPECT_EQ(GetCurveTableByte(s8, table), user8.data());
}

TEST(CurveTables, ComputedCurveFillsThePipelinesOwnArea) {
    CurveTable table;
    const CurveSettings s8 = Settings(8, kPipeFlagCurveComputed);
    ASSERT_TRUE(UpdateCurveTable(s8, table));
    uint8_t expected8[256];
    CalcBuiltinCurve(expected8);
    const uint8_t* curve8 = GetCurveTableByte(s8, table);
    ASSERT_EQ(curve8, table.part8.data());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(curve8[i], expected8[i]);

    const CurveSettings s10 = Settings(10, kPipeFlagCurveComputed);
    // The table still holds the 8-bit curve from above; updating it for another depth must replace
    // what the 16-bit getter offers.
    ASSERT_TRUE(UpdateCurveTable(s10, table));
    std::vector<uint16_t> expected(1024);
    CalcBuiltinCurve(expected.data(), 10);
    const uint16_t* curve = GetCurveTableUshort(s10, table, 10);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(curve, curve + 1024), expected);
    // The area holds 10-bit entries: it is not offered for another depth.
    EXPECT_EQ(GetCurveTableUshort(s10, table, 12), nullptr);
}

TEST(CurveTables, NoCurveSettingGivesNoTable) {
    CurveTable table;
    for (uint8_t depth : {8, 12, 16}) {
        const CurveSettings s = Settings(depth, 0);
        // Having no curve counts as success with null pointers, unlike depths 7 and 17 below,
        // which the update refuses.
        ASSERT_TRUE(UpdateCurveTable(s, table));
        EXPECT_EQ(GetCurveTableByte(s, table), nullptr);
        EXPECT_EQ(GetCurveTableUshort(s, table, depth), nullptr);
    }
    EXPECT_FALSE(UpdateCurveTable(Settings(7, kPipeFlagCurveComputed), table));
    EXPECT_FALSE(UpdateCurveTable(Settings(17, kPipeFlagCurveComputed), table));
}

TEST(CurveTables, GetCurveReportsTheSetting) {
    EXPECT_EQ(GetCurve(false, true, kPipeFlagCurveBuiltin), 0);
    EXPECT_EQ(GetCurve(true, false, kPipeFlagCurveBuiltin), 0);
    // Bit 0x1000 does not take part in the choice: it leaves the built-in flag effective here and
    // selects no curve by itself in the last check.
    EXPECT_EQ(GetCurve(true, true, kPipeFlagCurveBuiltin | 0x1000), 1);
    EXPECT_EQ(GetCurve(true, true, kPipeFlagCurveComputed), 2);
    EXPECT_EQ(GetCurve(true, true, 0x1000), 0);
}

}  // namespace
}  // namespace vandrel
