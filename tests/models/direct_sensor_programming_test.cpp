// Exposure, gain and speed programming of the directly attached family B
// models and Model25, Model26: the conversions' telling values, long
// exposures that stretch or spread their row count instead of wrapping it,
// and the speed change that waits for the next window write.
#include "direct_sensor_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// The register writes of one analogue gain.
struct GainCase {
    Model model;
    uint16_t percent;
    SensorSteps expected;
};

std::vector<GainCase> GainCases() {
    const auto lGain = [](uint16_t g, uint16_t b, uint16_t r) {
        return WriteSteps({0x0104, 0x0100, 0x3056, g, 0x3058, b, 0x305A, r, 0x305C, g, 0x0104, 0});
    };
    const auto channels = [](uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        return WriteSteps({0x2B, a, 0x2C, b, 0x2D, c, 0x2E, d});
    };
    return {
        {Model::kModel10, 100, lGain(0x1069, 0x1078, 0x10D2)},
        {Model::kModel11, 300, lGain(0x11CE, 0x11DA, 0x11FC)},
        {Model::kModel12, 100, lGain(0x1069, 0x1078, 0x2052)},
        {Model::kModel12, 300, lGain(0x3069, 0x3078, 0x407C)},
        {Model::kModel15, 100, channels(0x10C, 0x110, 0x111, 0x10C)},
        {Model::kModel15, 300, channels(0x124, 0x132, 0x133, 0x124)},
        {Model::kModel17, 500, channels(0x165, 0x165, 0x165, 0x165)},
        {Model::kModel18, 100, channels(0x10F, 0x10F, 0x10F, 0x10F)},
        {Model::kModel19, 100, Join({WriteSteps({0xF0, 0}), channels(44, 62, 60, 44)})},
        {Model::kModel19, 300, Join({WriteSteps({0xF0, 0}), channels(0xC2, 0xDD, 0xDB, 0xC2)})},
        {Model::kModel20, 100, WriteSteps({0x3E08, 0, 0x3E09, 16})},
        {Model::kModel20, 500, WriteSteps({0x3E08, 0, 0x3E09, 80})},
        {Model::kModel25, 155, WriteSteps({0x35, 0x1F})},
        {Model::kModel25, 160, WriteSteps({0x35, 0x50})},
        {Model::kModel25, 300, WriteSteps({0x35, 0x5E})},
        {Model::kModel26, 100, lGain(0x1069, 0x204F, 0x2051)},
        {Model::kModel26, 300, lGain(0x3069, 0x4077, 0x407A)},
    };
}

TEST_F(DirectSensorTest, GainCodes) {
    for (const GainCase& c : GainCases()) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " at " +
                     std::to_string(c.percent) + " %");
        SensorDriver& d = OpenSensor(c.model);
        ASSERT_EQ(d.Device().SetExpoAGainInternal(c.percent), S_OK);
        EXPECT_EQ(WrittenSince(), c.expected);
        Unplug();
    }
}

// Exposure rows after a start at the case's resolution, bin/skip setting and
// speed level: the conversion's telling values, and long exposures.
struct ExposureCase {
    const char* name;
    Model model;
    bool second;
    int res;
    bool skip;
    uint16_t speed;
    DeviceRect region;  // written after the start (all zero: none)
    std::vector<std::pair<uint32_t, SensorSteps>> exposures;  // in order
};

std::vector<ExposureCase> ExposureCases() {
    const DeviceRect none{};
    return {
        {"Model11LineLength9000",
         Model::kModel11,
         false,
         0,
         false,
         5,
         none,
         {{1000, WriteSteps({0x3012, 11})}}},
        // 2 s at 2300 clocks a line is 83478 rows: twice the line, half the rows.
        {"Model10LongExposureStretchesTheLine",
         Model::kModel10,
         false,
         2,
         true,
         5,
         none,
         {{2000000, WriteSteps({0x300C, 4600, 0x3012, 41739})},
          {2000000, WriteSteps({0x3012, 41739})},
          {10000, WriteSteps({0x300C, 2300, 0x3012, 417})}}},
        {"Model12BinnedRowsTakeTwoLines",
         Model::kModel12,
         false,
         1,
         false,
         5,
         none,
         {{10000, WriteSteps({0x3012, 107})}}},
        {"Model15Speed0",
         Model::kModel15,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0x08, 0, 0x09, 68})}}},
        // A narrow region: 90226 rows, 1 in the upper register.
        {"Model15LongExposureUsesTheUpperRegister",
         Model::kModel15,
         false,
         2,
         true,
         6,
         {0, 0, 64, 64},
         {{2000000, WriteSteps({0x08, 1, 0x09, 24690})},
          {10000, WriteSteps({0x08, 0, 0x09, 451})}}},
        {"Model17Speed1",
         Model::kModel17,
         false,
         1,
         false,
         1,
         none,
         {{10000, WriteSteps({0x09, 126})}}},
        // A narrow region at full resolution: 148377 rows of 647 clocks.
        {"Model17LongExposureUsesTheUpperRegister",
         Model::kModel17,
         false,
         0,
         false,
         5,
         {0, 0, 64, 64},
         {{2000000, WriteSteps({0x08, 2, 0x09, 17305})},
          {2000000, WriteSteps({0x09, 17305})},
          {10000, WriteSteps({0x08, 0, 0x09, 742})}}},
        {"Model18Speed0",
         Model::kModel18,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0x09, 51})}}},
        {"Model19Speed0",
         Model::kModel19,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0xF0, 0, 0x09, 36})}}},
        {"Model20LineLength6000",
         Model::kModel20,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0x3E01, 5, 0x3E02, 0, 0x320E, 3, 0x320F, 0xE8})},
          {1, WriteSteps({0x3E01, 0, 0x3E02, 0x60, 0x320E, 3, 0x320F, 0xE8})}}},
        // 2 s at 3000 clocks a line is 32000 rows: 4000 rows of 24000 clocks.
        {"Model20LongExposureStretchesTheLine",
         Model::kModel20,
         false,
         0,
         false,
         2,
         none,
         {{2000000, WriteSteps({0x320C, 0x5D, 0x320D, 0xC0, 0x3E01, 0xFA, 0x3E02, 0, 0x320E, 0x0F,
                                0x320F, 0xA6})},
          {10000, WriteSteps({0x320C, 0x0B, 0x320D, 0xB8, 0x3E01, 10, 0x3E02, 0, 0x320E, 3, 0x320F,
                              0xE8})}}},
        {"Model25Speed1",
         Model::kModel25,
         false,
         0,
         false,
         1,
         none,
         {{10000, WriteSteps({0x09, 155})}}},
        {"Model25Speed0",
         Model::kModel25,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0x09, 81})}}},
        {"Model26FirstVariantSpeed0",
         Model::kModel26,
         false,
         0,
         false,
         0,
         none,
         {{10000, WriteSteps({0x3012, 46})}}},
        // 2 s at 96 clocks a µs and 2800 clocks a line is 68571 rows.
        {"Model26LongExposureStretchesTheLine",
         Model::kModel26,
         false,
         2,
         true,
         5,
         none,
         {{2000000, WriteSteps({0x300C, 5600, 0x3012, 34285})},
          {10000, WriteSteps({0x300C, 2800, 0x3012, 342})}}},
        {"Model26SecondVariantBinned",
         Model::kModel26,
         true,
         1,
         false,
         0,
         none,
         {{10000, WriteSteps({0x3012, 42})}}},
    };
}

class DirectSensorExposure : public DirectSensorTest,
                             public ::testing::WithParamInterface<ExposureCase> {};

TEST_P(DirectSensorExposure, RowsAndLineLength) {
    const ExposureCase& c = GetParam();
    SensorDriver& d = OpenSensor(c.model, c.second);
    pipeline.skip = c.skip;
    pipeline.speed = c.speed;
    ASSERT_EQ(d.Start(c.res), S_OK);
    if (!c.region.IsZero()) {
        d.Device().SetTransferRect(d.Device().AlignRoi(c.region));
        ASSERT_GE(d.Device().bWriteRoi(d.Device().TransferRect()), 0);
    }
    for (const auto& [us, expected] : c.exposures) {
        SCOPED_TRACE(us);
        cam.ClearJournal();
        ASSERT_EQ(d.Device().SetExpoTimeInternal(us), S_OK);
        EXPECT_EQ(WrittenSince(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DirectSensorExposure, ::testing::ValuesIn(ExposureCases()),
                         [](const ::testing::TestParamInfo<ExposureCase>& info) {
                             return std::string(info.param.name);
                         });

// The speed level's programming where the pipeline's speed change serves.
struct SpeedCase {
    Model model;
    bool second;
    int res;
    bool skip;
    uint16_t level;
    SensorSteps expected;
};

TEST_F(DirectSensorTest, SpeedProgramming) {
    const SpeedCase cases[] = {
        {Model::kModel15, false, 0, false, 0,
         WriteSteps({0x10, 0x51, 0x11, 0x1801, 0x12, 11, 0x10, 0x53})},
        {Model::kModel15, false, 0, false, 6,
         WriteSteps({0x10, 0x51, 0x11, 0x1001, 0x12, 3, 0x10, 0x53})},
        {Model::kModel18, false, 1, false, 2, WriteSteps({0x05, 205, 0x06, 100, 0x0A, 0x8001})},
        {Model::kModel19, false, 0, false, 1, Request(0x0A, 2)},
        {Model::kModel20, false, 0, false, 1, WriteSteps({0x320C, 0x10, 0x320D, 0x68})},
        {Model::kModel25, false, 0, false, 0, Join({Request(0x0A, 0), WriteSteps({0x05, 1472})})},
        {Model::kModel26, false, 0, false, 0,
         WriteSteps({0x0100, 0, 0x0306, 80, 0x300C, 13000, 0x0100, 0x0100})},
        // The second variant changes the line length while it streams, twice
        // as long for binned rows.
        {Model::kModel26, true, 1, false, 0, WriteSteps({0x300C, 8400})},
        {Model::kModel26, true, 1, true, 0, WriteSteps({0x300C, 4200})},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " level " +
                     std::to_string(c.level));
        SensorDriver& d = OpenSensor(c.model, c.second);
        pipeline.skip = c.skip;
        pipeline.resolution = static_cast<uint8_t>(c.res);
        ASSERT_EQ(d.Device().SetSpeedInternal(c.level), S_OK);
        EXPECT_EQ(SensorJournal(cam), c.expected);
        Unplug();
    }
}

// Model10, 11, 12 and Model17: a speed change only stores the level and marks
// the window; the next window write programs the level's line length (or
// clock and blanking).
struct PendingSpeedCase {
    Model model;
    int res;
    SensorStep written;  // what the window write at level 0 writes
};

TEST_F(DirectSensorTest, SpeedWaitsForTheNextWindowWrite) {
    const PendingSpeedCase cases[] = {
        {Model::kModel10, 0, {SensorStep::kWrite, 0x300C, 2 * 3264 + 6000}},
        {Model::kModel11, 1, {SensorStep::kWrite, 0x300C, 2 * 1744 + 5000}},
        {Model::kModel12, 2, {SensorStep::kWrite, 0x300C, 2 * 896 + 6000}},
        {Model::kModel17, 1, {SensorStep::kWrite, 0x0A, 0x8002}},
    };
    for (const PendingSpeedCase& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        SensorDriver& d = OpenSensor(c.model);
        ASSERT_EQ(d.Start(c.res), S_OK);
        cam.ClearJournal();
        EXPECT_EQ(d.OwnSetSpeed(0, false), S_OK);
        EXPECT_EQ(pipeline.speed, 0);
        EXPECT_TRUE(d.Device().PendingRegion());
        EXPECT_TRUE(SensorJournal(cam).empty()) << "nothing reaches the sensor yet";

        d.Device().SetPendingRegion(false);
        EXPECT_EQ(d.OwnSetSpeed(0, false), S_FALSE) << "the same level again";
        EXPECT_FALSE(d.Device().PendingRegion());
        EXPECT_EQ(d.OwnSetSpeed(0, true), S_OK) << "forced";
        EXPECT_TRUE(d.Device().PendingRegion());

        ASSERT_GE(d.Device().bWriteRoi(d.Device().TransferRect()), 0);
        EXPECT_TRUE(Contains(SensorJournal(cam), {c.written}));
        Unplug();
    }
}

// Model10 at 4 x 4 binned, level 5, a region 100 wide: the line length is
// the binned floor, half the width plus 1632.
TEST_F(DirectSensorTest, GroupLLineLengthHasItsFloorForNarrowWindows) {
    SensorDriver& d = OpenSensor(Model::kModel10);
    ASSERT_EQ(d.Start(2), S_OK);
    cam.ClearJournal();
    ASSERT_GE(d.Device().bWriteRoi({100, 50, 200, 150}), 0);
    EXPECT_TRUE(Contains(SensorJournal(cam), WriteSteps({0x300C, 1682, 0x0104, 0})));
    EXPECT_EQ(static_cast<GroupLDevice&>(d.Device()).LineLength(), 1682);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    const DeviceRect region{100, 50, 200, 150};
    EXPECT_TRUE(ReadsExactFrame(2, &region)) << "frames of the region's area";
}

}  // namespace
}  // namespace vandrel::test
