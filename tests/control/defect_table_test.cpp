// The defect area from the camera's memory: decoded, sorted, and refused
// whole when any length, run or count in it does not hold.
#include "control/defect_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "control/defect_area_builder.h"

namespace vandrel {
namespace {

using test::DefectArea;
using test::DefectPositions;
using test::DefectTableBytes;
using test::ProductionRecord;

// Passes the vector's own size as the area size, so a case that shortens the vector also tells the
// decoder that less memory is there. `lists` is the number of lists the model expects, and
// `checkRecord` says whether the production record is validated too.
bool Decode(const std::vector<uint8_t>& area, uint32_t lists, DefectTableContent& out,
            bool checkRecord = true) {
    return DecodeDefectArea(area.data(), static_cast<uint32_t>(area.size()), lists, checkRecord,
                            out);
}

// Keeps the order of the records, so comparing the pairs checks the sorting as well as the values.
std::vector<std::pair<int, int>> Positions(const std::vector<DefectRecord>& list) {
    std::vector<std::pair<int, int>> out;
    for (const DefectRecord& e : list) out.emplace_back(e.x, e.y);
    return out;
}

TEST(DefectTable, ListsAreDecodedAndSortedByRowThenColumn) {
    // The first list is out of order and holds two entries on row 10, so both sort keys matter:
    // row 10 gives x = 2 before x = 300, then comes row 700. The empty list in the middle must
    // keep its place, or the third would move up to index 1.
    const std::vector<DefectPositions> lists = {
        {{300, 10}, {5, 700}, {2, 10}, {64000, 65000}},
        {},
        {{7, 7}},
    };
    const std::vector<uint8_t> area = DefectArea(DefectTableBytes(lists), ProductionRecord());
    DefectTableContent content;
    ASSERT_TRUE(Decode(area, 3, content));
    // Stops the test here on a wrong count, as the lines below index the lists directly.
    ASSERT_EQ(content.lists.size(), 3u);
    EXPECT_EQ(Positions(content.lists[0]),
              (std::vector<std::pair<int, int>>{{2, 10}, {300, 10}, {5, 700}, {32767, 32767}}))
        << "coordinates beyond 16 bits stand at the largest (dropped when prepared)";
    EXPECT_TRUE(content.lists[1].empty());
    EXPECT_EQ(Positions(content.lists[2]), (std::vector<std::pair<int, int>>{{7, 7}}));
    EXPECT_TRUE(content.recordValid);
}

TEST(DefectTable, CoordinatesAreWrittenInBase255) {
    // 300 is 1 * 255 + 45, which gives the high byte 1 and the low byte 45; y = 3 is 0 * 255 + 3.
    // The high bytes stand once per run, the low bytes once per entry.
    const std::vector<uint8_t> table = DefectTableBytes({{{300, 3}}});
    // "2", count, n = 1, then the run: x-high 1, y-high 0, k = 1, y-low 3, x-low 45.
    const std::vector<uint8_t> expected = {'2', 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 3, 45};
    EXPECT_EQ(table, expected);
    DefectTableContent content;
    ASSERT_TRUE(Decode(DefectArea(table), 1, content));
    EXPECT_EQ(content.lists[0][0].x, 300);
}

TEST(DefectTable, AnEmptyTableIsATableWithoutLists) {
    DefectTableContent content;
    // Four lists are expected and the table has none, yet the answer is true: zero lists is
    // accepted whatever the model's number, unlike the 2 against 3 refused in the next test.
    ASSERT_TRUE(Decode(DefectArea(DefectTableBytes({})), 4, content));
    EXPECT_TRUE(content.lists.empty());
}

// Every damaged area yields no lists at all.
TEST(DefectTable, MalformedAreasGiveNoLists) {
    // Both points of the first list have the high bytes 0, so they share one run. Table offsets
    // used below: 0 version, 1 list count, 3 to 6 entry count, 9 run length, 15 the second list's
    // entry count.
    const std::vector<DefectPositions> good = {{{10, 10}, {20, 20}}, {{5, 6}}};
    const std::vector<uint8_t> table = DefectTableBytes(good);
    // Overwrites four bytes of the packed area, low byte first, on a copy. Offset 0 is the table's
    // end, offset 5 the decompressed size.
    auto withU32 = [](std::vector<uint8_t> area, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) area[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return area;
    };
    // Changes one byte of the plain table and packs it again, so the outer header and the stream
    // stay valid and the refusal has to come from reading the table.
    auto tableWith = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> t = table;
        t[at] = v;
        return DefectArea(t);
    };
    const std::vector<uint8_t> area = DefectArea(table);
    std::vector<uint8_t> shortRun = table;  // the last run announces more bytes than follow
    shortRun.resize(shortRun.size() - 1);
    std::vector<uint8_t> truncatedCount = table;
    truncatedCount.resize(17);  // half of the second list's count
    struct Case {
        const char* name;
        std::vector<uint8_t> area;
        uint32_t lists;
    };
    // Most cases spoil a single property of a good area. In the run cases the first list can be
    // sound up to the faulty place, so a decoder that kept partial results would show here.
    const Case cases[] = {
        {"list count other than the model's", area, 3},
        {"end of the table beyond the area",
         withU32(area, 0, static_cast<uint32_t>(area.size()) + 1), 2},
        {"end of the table inside the header", withU32(area, 0, 9), 2},
        {"version other than 2",
         [&] {
             auto a = area;
             a[4] = '3';
             return a;
         }(),
         2},
        {"decompressed size other than the stream's",
         withU32(area, 5, static_cast<uint32_t>(table.size()) + 1), 2},
        {"decompressed size above 16 times the area",
         withU32(area, 5, 16 * static_cast<uint32_t>(area.size()) + 1), 2},
        {"table version other than 2", tableWith(0, '1'), 2},
        {"entry count of 0x8000", DefectArea([&] {
             auto t = table;
             t[3] = 0x00, t[4] = 0x80;
             return t;
         }()),
         2},
        {"negative entry count", tableWith(6, 0x80), 2},
        {"run of more entries than the list has left", tableWith(9, 3), 2},
        {"run passing the table's end", DefectArea(shortRun), 2},
        {"list count cut off", DefectArea(truncatedCount), 2},
        {"runs falling short of the count", tableWith(3, 3), 2},
        {"damaged stream",
         [&] {
             auto a = area;
             a[12] ^= 0x5A;
             return a;
         }(),
         2},
    };
    // The answer alone is not enough: a list decoded before the fault was met must be gone as
    // well.
    for (const Case& c : cases) {
        DefectTableContent content;
        EXPECT_FALSE(Decode(c.area, c.lists, content)) << c.name;
        EXPECT_TRUE(content.lists.empty()) << c.name;
    }
    DefectTableContent content;
    EXPECT_FALSE(DecodeDefectArea(area.data(), 0, 2, true, content)) << "an empty area";
    EXPECT_FALSE(DecodeDefectArea(nullptr, 100, 2, true, content));
    // Without this a decoder refusing everything would pass all the cases above.
    EXPECT_TRUE(Decode(area, 2, content)) << "the undamaged area itself decodes";
}

TEST(DefectTable, RandomDamageNeverReachesPastTheArea) {
    std::vector<DefectPositions> lists(3);
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 rng(11);
    for (auto& list : lists)
        for (int i = 0; i < 200; ++i)
            list.push_back(
                {static_cast<int32_t>(rng() % 4000), static_cast<int32_t>(rng() % 3000)});
    const std::vector<uint8_t> table = DefectTableBytes(lists);
    for (int round = 0; round < 300; ++round) {
        // Each round starts from the sound table, so damage does not pile up. Four bytes are
        // overwritten before packing; every third round also cuts the table, possibly to nothing,
        // and every fifth cuts the packed area but leaves at least one byte.
        std::vector<uint8_t> t = table;
        for (int k = 0; k < 4; ++k) t[rng() % t.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0) t.resize(rng() % t.size());
        std::vector<uint8_t> area = DefectArea(t);
        if (round % 5 == 0) area.resize(rng() % area.size() + 1);
        DefectTableContent content;
        // The answer is ignored because both are right: a changed coordinate byte may still give a
        // valid table, a changed length does not.
        Decode(area, 3, content);  // ASan watches every read
        for (const auto& list : content.lists) EXPECT_LT(list.size(), 0x8000u);
    }
}

TEST(DefectTable, ProductionRecordIsCheckedButNeverStopsTheTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool valid;
    };
    // The record is 32 bytes long and byte 31 is its terminator.
    std::vector<uint8_t> unterminated = ProductionRecord();
    unterminated[31] = 'X';
    std::vector<uint8_t> lowerTail = ProductionRecord();
    lowerTail[20] = 'a';
    // The digits are year, month, day, hour, minute and second, two each: in 241317094512 the
    // month is 13. Each bad record differs from the well formed one in one respect.
    const Case cases[] = {
        {"well formed", ProductionRecord(), true},
        {"month 13", ProductionRecord("241317094512"), false},
        {"year 10", ProductionRecord("101231235959"), false},
        {"hour 24", ProductionRecord("240317244512"), false},
        {"second 60", ProductionRecord("240317094560"), false},
        {"day 0", ProductionRecord("240300094512"), false},
        {"a space among the digits", ProductionRecord("24 317094512"), false},
        {"no terminator", unterminated, false},
        {"small letter in the tail", lowerTail, false},
        {"digit in the first two", ProductionRecord("240317094512", "Z9"), false},
    };
    for (const Case& c : cases) {
        // The check is asked directly and then through the decoder, and both have to agree.
        EXPECT_EQ(ValidateSN(c.record.data()), c.valid) << c.name;
        DefectTableContent content;
        EXPECT_TRUE(Decode(DefectArea(DefectTableBytes({{{1, 1}}}), c.record), 1, content))
            << c.name << ": the table is read all the same";
        EXPECT_EQ(content.recordValid, c.valid) << c.name;
    }
    DefectTableContent content;
    // The record here is well formed, so a false `recordValid` can also mean that nobody looked.
    ASSERT_TRUE(
        Decode(DefectArea(DefectTableBytes({{{1, 1}}}), ProductionRecord()), 1, content, false));
    EXPECT_FALSE(content.recordValid) << "not checked where the device keeps the date";
    std::vector<uint8_t> shortRecord = ProductionRecord();
    // One byte short of a whole record: the table still decodes, but the check must not read the
    // missing byte.
    shortRecord.resize(31);
    ASSERT_TRUE(Decode(DefectArea(DefectTableBytes({{{1, 1}}}), shortRecord), 1, content));
    EXPECT_FALSE(content.recordValid) << "an area ending before L + 32 has no record";
}

}  // namespace
}  // namespace vandrel
