// Exposure, gain and speed programming of the family A direct models, the
// long-exposure stretch, and the sensor identity waits of the start.
#include "base/clock.h"
#include "family_a_fixture.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// Both row counts are below 65536, so they fit the 16-bit register 0x3012 as they are and one
// write is enough.
TEST_F(FamilyATest, Model01ExposureAtTwoSecondsFitsWithoutStretching) {
    for (bool variantB : {false, true}) {
        SCOPED_TRACE(variantB ? "B" : "A");
        Driver& d = OpenModel(Model::kModel01, false, variantB);
        ASSERT_EQ(d.Device().SetExpoTimeInternal(kFamilyAMaxExposureUs), S_OK);
        const uint16_t rows = variantB ? 43999 : 42590;
        EXPECT_EQ(WritesOf(cam), (Writes{{0x3012, rows}})) << "0x300C is not rewritten";
        // The variant is chosen when the camera is plugged in, so each pass needs a new one.
        driver.reset();
        usbsim::Reset();
    }
}

TEST_F(FamilyATest, Model01LongExposureStretchesTheLineLengthAndShortOneRestoresIt) {
    Driver& d = OpenModel(Model::kModel01, false, true);
    pipeline.resolution = 2;
    pipeline.skip = true;
    ASSERT_EQ(d.Device().SetSpeedInternal(3), S_OK);  // 1500 on the B variant
    cam.ClearJournal();
    // (99 * 2000000 - 1340) / 1500 = 131999 rows: halved twice, the line length doubled twice.
    ASSERT_EQ(d.Device().SetExpoTimeInternal(2000000), S_OK);
    // 131999 halves to 65999, which still exceeds 65535, and then to 32999. The line length
    // follows in step, 1500 to 3000 to 6000, so the exposure time stays the same.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x300C, 6000}, {0x3012, 32999}}));
    cam.ClearJournal();
    ASSERT_EQ(d.Device().SetExpoTimeInternal(10000), S_OK);
    // (99 * 10000 - 1340) / 1500 = 659 rows. The line length must go back to 1500 along with it,
    // or these rows would last four times too long.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x300C, 1500}, {0x3012, 659}}));
    cam.ClearJournal();
    ASSERT_EQ(d.Device().SetExpoTimeInternal(20000), S_OK);
    // (99 * 20000 - 1340) / 1500 = 1319 rows. No stretch is in force any more, so only the count
    // is written.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x3012, 1319}})) << "the sensor already has 1500";
}

TEST_F(FamilyATest, Model02ExposureAtSpeedThree) {
    Driver& d = OpenModel(Model::kModel02, false);
    // Set after OpenModel, which puts the pipeline at the highest speed. The exposure is computed
    // from this level, and setting it directly keeps any speed write out of the journal.
    pipeline.speed = 3;
    ASSERT_EQ(d.Device().SetExpoTimeInternal(2000000), S_OK);
    // (2000000 * 80 - 1010) / 14880
    EXPECT_EQ(WritesOf(cam), (Writes{{0x3012, 10752}}));
}

TEST_F(FamilyATest, Model08StretchWritesHalfTheLineLength) {
    Driver& d = OpenModel(Model::kModel08, false);
    pipeline.speed = 2;
    // (2000000 * 98 + 1150) / 2300 = 85217 rows: one halving.
    ASSERT_EQ(d.Device().SetExpoTimeInternal(2000000), S_OK);
    // Doubling makes the line length 4600, and 0x300C takes half of that, 2300. The count 85217
    // halves to 42608, dropping the remainder.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x300C, 2300}, {0x3012, 42608}}));
}

// The count register is 16 bits wide: a count beyond it (an exposure past the
// range the pipeline allows) is clamped, never wrapped to a short exposure.
TEST_F(FamilyATest, Model09ExposureCountIsClampedToSixteenBits) {
    Driver& d = OpenModel(Model::kModel09, true);
    pipeline.resolution = 1;
    pipeline.speed = 5;
    ASSERT_EQ(d.Device().SetExpoTimeInternal(2000000), S_OK);
    EXPECT_EQ(WritesOf(cam), (Writes{{0x3012, 64865}})) << "the longest exposure still fits";
    cam.ClearJournal();
    ASSERT_EQ(d.Device().SetExpoTimeInternal(3000000), S_OK);
    // In proportion to the 64865 rows of two seconds, three seconds would need about 97297. Cut to
    // 16 bits that would be 31761, less than half the shorter exposure, so the count stops at
    // 0xFFFF. This model does not stretch the line length.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x3012, 0xFFFF}}));
}

TEST_F(FamilyATest, Model06ExposureSpansTwoRegisters) {
    Driver& d = OpenModel(Model::kModel06, false);
    pipeline.resolution = 2;
    pipeline.skip = true;
    pipeline.speed = 6;
    // (2000000 * 96 + 920) / 1840 = 104348 = 0x1979C
    ASSERT_EQ(d.Device().SetExpoTimeInternal(2000000), S_OK);
    // The high word goes first: 104348 = 1 * 65536 + 0x979C, so 0x08 gets 1 and 0x09 the rest.
    // With the count split over two registers no stretch is needed here.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x08, 0x1}, {0x09, 0x979C}}));
}

struct GainCase {
    Model model;
    uint16_t percent;
    Writes expected;
};

// Gain is given in percent, 100 being the lowest tried. The Model08 rows at 288 and 289 sit on
// either side of a step, where the code jumps from 28 to 30. For Model06, 300 percent triples 12
// to 36, written as 0x100 + 36 = 0x124.
TEST_F(FamilyATest, GainCodes) {
    const GainCase cases[] = {
        {Model::kModel08, 100, {{0x3060, 6}}},
        {Model::kModel08, 104, {{0x3060, 7}}},
        {Model::kModel08, 288, {{0x3060, 28}}},
        {Model::kModel08, 289, {{0x3060, 30}}},
        // 12 lies in 8..63: 0x100 + 12; the other colours' factors give 16 and 17.
        {Model::kModel06, 100, {{0x2B, 0x10C}, {0x2C, 0x110}, {0x2D, 0x111}, {0x2E, 0x10C}}},
        {Model::kModel06, 300, {{0x2B, 0x124}, {0x2C, 0x132}, {0x2D, 0x133}, {0x2E, 0x124}}},
        {Model::kModel01,
         100,
         {{0x0104, 0x0100},
          {0x3056, 0x1069},
          {0x3058, 0x1078},
          {0x305A, 0x2052},
          {0x305C, 0x1069},
          {0x0104, 0}}},
        {Model::kModel01,
         300,
         {{0x0104, 0x0100},
          {0x3056, 0x3069},
          {0x3058, 0x3078},
          {0x305A, 0x407C},
          {0x305C, 0x3069},
          {0x0104, 0}}},
        {Model::kModel02,
         100,
         {{0x0104, 0x0100},
          {0x3056, 0x1069},
          {0x3058, 0x1078},
          {0x305A, 0x10D2},
          {0x305C, 0x1069},
          {0x0104, 0}}},
        {Model::kModel04,
         300,
         {{0x0104, 0x0100},
          {0x3056, 0x11CE},
          {0x3058, 0x11DA},
          {0x305A, 0x11FC},
          {0x305C, 0x11CE},
          {0x0104, 0}}},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " " +
                     std::to_string(c.percent));
        Driver& d = OpenModel(c.model, false);
        ASSERT_EQ(d.Device().SetExpoAGainInternal(c.percent), S_OK);
        // Equality fixes the order as well as the values. For Model01, Model02 and Model04 the
        // colour gains must lie between the write of 0x0100 to 0x0104 and the closing write of 0.
        EXPECT_EQ(WritesOf(cam), c.expected);
        driver.reset();
        usbsim::Reset();
    }
}

TEST_F(FamilyATest, Model09GainReadsAndAdjustsItsControlRegisters) {
    Driver& d = OpenModel(Model::kModel09, true);
    // Both registers are preloaded, so the test can tell which bits the driver changes and which
    // it keeps.
    cam.SetControlRegister(0x30B0, 0x1234);  // bits 4 and 5 set
    cam.SetControlRegister(0x3EE4, 0x00C1);
    ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);
    // 0x1234 loses bits 4 and 5 and becomes 0x1204; 0x00C1 gains bit 8 and becomes 0x01C1. The
    // remaining bits must survive, so the driver has to read each register before writing it.
    EXPECT_EQ(WritesOf(cam), (Writes{{0x30B0, 0x1204},
                                     {0x3EE4, 0x01C1},
                                     {0x3056, 32},
                                     {0x305C, 32},
                                     {0x305A, 38},
                                     {0x3058, 41}}));
}

// Each block plugs its own camera and takes one model, since the register sequence and the
// handling of failed writes differ between them.
TEST_F(FamilyATest, SpeedProgramming) {
    {
        Driver& d = OpenModel(Model::kModel06, false);
        for (uint16_t level = 0; level <= 6; ++level) d.Device().SetSpeedInternal(level);
        std::vector<uint16_t> pll;
        // Keeps only the writes to 0x11, one for each level.
        for (const auto& w : WritesOf(cam))
            if (w.first == 0x11) pll.push_back(w.second);
        // The high byte rises from 54 to 64 (0x4001 is 64 * 256 + 1) while the low byte stays 1.
        // Levels 1 and 2 share 56, so they program the same value.
        EXPECT_EQ(pll, (std::vector<uint16_t>{54 * 256 + 1, 56 * 256 + 1, 56 * 256 + 1,
                                              58 * 256 + 1, 60 * 256 + 1, 62 * 256 + 1, 0x4001}));
        driver.reset();
        usbsim::Reset();
    }
    {
        Driver& d = OpenModel(Model::kModel02, false);
        d.Device().SetSpeedInternal(4);
        EXPECT_EQ(WritesOf(cam), (Writes{{0x0100, 0}, {0x0100, 0x0100}}))
            << "no multiplier above 3";
        cam.Inject({usbsim::ControlFault::kStall, usbproto::kReqWriteReg, 0, -1, 0});
        // A caller cannot learn from Model02's result that the speed was not set; the same fault
        // on Model04 below gives a negative result.
        EXPECT_EQ(d.Device().SetSpeedInternal(1), S_OK) << "Model02 reports success whatever";
        driver.reset();
        usbsim::Reset();
    }
    {
        Driver& d = OpenModel(Model::kModel04, false);
        cam.Inject({usbsim::ControlFault::kStall, usbproto::kReqWriteReg, 0, -1, 0});
        EXPECT_LT(d.Device().SetSpeedInternal(1), 0) << "Model04 reports the failed write";
        driver.reset();
        usbsim::Reset();
    }
    {
        Driver& d = OpenModel(Model::kModel08, false);
        d.Device().SetSpeedInternal(1);
        // 0x3030 changes between two writes to 0x301A that differ only in bit 2: cleared in
        // 0x10D8, set again in 0x10DC.
        EXPECT_EQ(WritesOf(cam), (Writes{{0x301A, 0x10D8}, {0x3030, 135}, {0x301A, 0x10DC}}));
    }
}

// The level alone does not fix the line length: level 2 at resolution 2 has four values. The B
// variant is longer without skip, 2700 against 2400, but shorter with it, 1800 against 1950.
TEST_F(FamilyATest, Model01SpeedTableDependsOnLinkVariantAndSkip) {
    struct Case {
        bool usb2, variantB;
        uint8_t res;
        bool skip;
        uint16_t level, expected;
    };
    const Case cases[] = {
        {false, false, 2, false, 2, 2400}, {false, true, 2, false, 2, 2700},
        {false, false, 2, true, 2, 1950},  {false, true, 2, true, 2, 1800},
        {false, false, 2, true, 3, 1800},  {false, true, 2, true, 3, 1500},
        {true, false, 0, false, 0, 15000}, {true, true, 2, true, 1, 6300},
        {false, false, 1, false, 4, 4500},
    };
    for (const Case& c : cases) {
        // The cast matters because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << c.usb2 << c.variantB << int(c.res) << c.skip << c.level);
        Driver& d = OpenModel(Model::kModel01, c.usb2, c.variantB);
        // Resolution and skip are read from the pipeline, so both must be set before the speed.
        pipeline.resolution = c.res;
        pipeline.skip = c.skip;
        ASSERT_EQ(d.Device().SetSpeedInternal(c.level), S_OK);
        EXPECT_EQ(WritesOf(cam), (Writes{{0x300C, c.expected}}));
        driver.reset();
        usbsim::Reset();
    }
}

TEST_F(FamilyATest, Model01BTellsTheLineWidthBeforeItsWindow) {
    Driver& d = OpenModel(Model::kModel01, false, true);
    EXPECT_EQ(static_cast<CUsb&>(d.Device()).QueryVariant(), 1);
    ASSERT_EQ(d.Start(1), S_OK);
    const auto width = cam.Requests(CModel01::kReqLineWidth);
    ASSERT_EQ(width.size(), 1u);
    // The request's value and index travel XORed with the camera's mask word; applying the same
    // XOR again gives the plain numbers.
    const uint16_t mask = cam.MaskWord();
    EXPECT_EQ(width[0].value ^ mask, 510) << "(2048 + 4) / 4 - 3";
    EXPECT_EQ(width[0].index ^ mask, 0);
    const Writes writes = WritesOf(cam);
    // Find gives a negative result when the given writes are not in the list, so zero or more
    // means they were found.
    EXPECT_GE(Find(writes, {{0x0344, 286}, {0x0348, 4383}}), 0);
    EXPECT_GE(Find(writes, {{0x034C, 2052}, {0x034E, 1644}}), 0);
}

TEST_F(FamilyATest, Model01AVariantAnswersFalse) {
    Driver& d = OpenModel(Model::kModel01, true);
    EXPECT_EQ(static_cast<CUsb&>(d.Device()).QueryVariant(), 0);
}

// The sensor never shows its identity: the start gives up after 3 s with
// 0x8007001F and writes nothing to the sensor.
TEST_F(FamilyATest, Model01GivesUpWaitingForItsSensor) {
    Driver& d = OpenModel(Model::kModel01, false);
    // Changed after the open, so it is the start that meets the wrong identity.
    cam.Access([&](usbsim::CameraCore&) { profile->SetIdentity(0x1234); });
    const uint32_t start = ClockGetTime();
    EXPECT_EQ(d.Start(0), VANDRELCAM_E_GEN_FAILURE);
    // Only a lower bound, so a slow machine cannot make the test fail.
    EXPECT_GE(ClockElapsed(start, ClockGetTime()), CModel01::kIdentityGiveUpMs);
    EXPECT_TRUE(WritesOf(cam).empty());
    EXPECT_GE(cam.Requests(usbproto::kReqReadReg).size(), 2u) << "it polled";
}

// Unlike Model01, a wrong identity is no error here: the start makes exactly five register reads,
// then goes on to program the sensor and returns S_OK.
TEST_F(FamilyATest, Model09StartsAfterFiveReadsWhateverItsSensorSays) {
    Driver& d = OpenModel(Model::kModel09, true);
    cam.Access([&](usbsim::CameraCore&) { profile->SetIdentity(0x1234); });
    EXPECT_EQ(d.Start(0), S_OK);
    EXPECT_EQ(cam.Requests(usbproto::kReqReadReg).size(), 5u);
    EXPECT_FALSE(WritesOf(cam).empty());
}

}  // namespace
}  // namespace vandrel::test
