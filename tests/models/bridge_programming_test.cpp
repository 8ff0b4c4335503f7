// Exposure, gain and speed programming of the bridge models, their region
// alignment, frame read and device open.
#include "base/clock.h"
#include "bridge_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// One first-kind exposure: us is the time in microseconds, lines the row count expected in
// 0x0202/0x0203, frame the frame length in 0x0340/0x0341, and shift the number of halvings,
// written to both 0x3100 and 0x3210.
struct ByteExposureCase {
    const char* name;
    Model model;
    bool usb2;
    uint32_t us;
    uint16_t lines, frame, shift;
};

// Rows are time x 168 / 5880 on USB 2 and time x 420 / 5880 on USB 3. A short exposure leaves the
// frame length at the window's own value; a long one pushes it past the rows. 142857 rows shifted
// right twice give 35714, and the frame length ends five above that, at 35719.
TEST_F(BridgeTest, FirstKindExposureFromTheLineLengthAndWindowHeight) {
    // Line length 5880 and the full window after construction.
    const ByteExposureCase cases[] = {
        // (70000 * 168 + 2940) / 5880 = 2000; frame length 2616 + 60.
        {"Model13", Model::kModel13, true, 70000, 2000, 2676, 0},
        // Rounded to the nearest line: 2000.57 gives 2001.
        {"Model13Rounds", Model::kModel13, true, 70020, 2001, 2676, 0},
        // Truncated on Model03: 168 * 70020 / 5880 = 2000.57 gives 2000.
        {"Model03Usb2Truncates", Model::kModel03, true, 70020, 2000, 2808, 0},
        // Fewer than 8 lines give 8.
        {"Model03AtLeastEightLines", Model::kModel03, true, 200, 8, 2808, 0},
        // USB 3: 420 * 2000000 / 5880 = 142857 lines past the window: the
        // frame length follows them and both are halved twice.
        {"Model03Usb3Long", Model::kModel03, false, 2000000, 35714, 35719, 2},
        {"Model24", Model::kModel24, true, 70000, 2000, 2808, 0},
    };
    for (const ByteExposureCase& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeDriver& d = OpenBridge(c.model, c.usb2);
        ASSERT_EQ(d.Device().SetExpoTimeInternal(c.us), S_OK);
        // OpenBridge empties the journal after opening, so this compares everything the call
        // wrote: one group between 0x0104 = 1 and 0x0104 = 0, with nothing before or after it.
        EXPECT_EQ(BridgeJournal(cam), ByteExposure({c.lines, c.frame, c.shift}));
        // The device goes before the simulator is reset. Otherwise the old one would live on until
        // the next OpenBridge assigns its successor, after the new camera is already plugged at
        // the same address.
        driver.reset();
        usbsim::Reset();
    }
}

// The second kind stretches the row period instead of the frame length when an exposure has too
// many rows, so the order of calls matters here: each step depends on the line length the one
// before it left behind.
TEST_F(BridgeTest, SecondKindLongExposureKeepsTheLongerRowsUntilTheNextSpeed) {
    BridgeDriver& d = OpenBridge(Model::kModel07, true);
    auto& device = static_cast<WordSensorDevice&>(d.Device());
    // floor(70000 * 191.325 / 5880)
    ASSERT_EQ(device.SetExpoTimeInternal(70000), S_OK);
    // 70000 x 191.325 / 5880 is 2277.7, cut to 2277. The line length is unchanged, so 0x300C is
    // not written.
    EXPECT_EQ(BridgeJournal(cam), StepsOf('S', {0x3012, 2277}));

    // Resolution 2 on USB 2: base 1636, speed 2: 22 x 1636 / 10 = 3599.
    pipeline.resolution = 2;
    ASSERT_EQ(d.Start(2), S_OK);
    EXPECT_EQ(device.LineLength(), 3599);
    cam.ClearJournal();
    // 2 s: 106321 lines, halved once; the row period doubles.
    ASSERT_EQ(device.SetExpoTimeInternal(2000000), S_OK);
    // 2000000 x 191.325 / 3599 gives 106321 rows, more than a 16-bit value holds. Halving cuts
    // that to 53160 while the line length doubles from 3599 to 7198, which keeps the exposure time
    // nearly the same. The new length is written before the rows.
    EXPECT_EQ(BridgeJournal(cam), StepsOf('S', {0x300C, 7198, 0x3012, 53160}));
    cam.ClearJournal();
    ASSERT_EQ(device.SetExpoTimeInternal(10000), S_OK);
    // 10000 x 191.325 / 7198 is 265.8, cut to 265: a short exposure counts its rows with the
    // doubled length and does not restore the shorter one.
    EXPECT_EQ(BridgeJournal(cam), StepsOf('S', {0x3012, 265})) << "the doubled length stays";
    cam.ClearJournal();
    ASSERT_EQ(device.SetSpeedInternal(2), S_OK);
    ASSERT_EQ(device.SetExpoTimeInternal(10000), S_OK);
    // The journal holds both calls. The speed call puts 3599 back, and the same 10 ms then takes
    // 531 rows instead of 265.
    EXPECT_EQ(BridgeJournal(cam), StepsOf('S', {0x300C, 3599, 0x3012, 531}));
}

// A gain in percent, 100 being unity, and the full list of writes it must cause.
struct GainCase {
    Model model;
    uint16_t percent;
    BridgeSteps expected;
};

TEST_F(BridgeTest, GainCodes) {
    // The first kind's code is split into a high and a low byte, written as one group. The cases
    // fit (1 - 100 / percent) x 1024: 400 % gives 768, which is 0x0300, so high is 3 and low is 0.
    auto byteGain = [](uint16_t high, uint16_t low) {
        return StepsOf('S', {0x0104, 1, 0x0204, high, 0x0205, low, 0x0104, 0});
    };
    const GainCase cases[] = {
        {Model::kModel13, 100, byteGain(0, 0)},
        {Model::kModel13, 200, byteGain(2, 0)},      // 512
        {Model::kModel03, 5000, byteGain(3, 0xEB)},  // floor(0.98 * 1024) = 1003
        {Model::kModel24, 400, byteGain(3, 0)},      // 768
        {Model::kModel16, 100, StepsOf('S', {0x305E, 0x2000})},
        {Model::kModel16, 150, StepsOf('S', {0x305E, 0x2008})},
        {Model::kModel16, 200, StepsOf('S', {0x305E, 0x2010})},
        {Model::kModel07, 201, StepsOf('S', {0x305E, 0x2010})},  // floor(2.01 * 32) = 64
        {Model::kModel07, 500, StepsOf('S', {0x305E, 0x5010})},
    };
    // The second kind first turns the gain into 32nds, rounded down, so 200 % and 201 % both
    // become 64 and share the code 0x2010.
    for (const GainCase& c : cases) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " " +
                     std::to_string(c.percent));
        BridgeDriver& d = OpenBridge(c.model, true);
        ASSERT_EQ(d.Device().SetExpoAGainInternal(c.percent), S_OK);
        EXPECT_EQ(BridgeJournal(cam), c.expected);
        driver.reset();
        usbsim::Reset();
    }
}

struct SpeedCase {
    const char* name;
    Model model;
    bool usb2;
    int res;
    // Indexed by speed level; a higher level has a shorter line, and levels above 2 use the last
    // entry.
    uint16_t lineLengths[3];  // speed 0, 1, 2 (and above)
};

// On the second kind the factors for levels 0, 1 and 2 are 44, 28 and 22 tenths on USB 2, and 20,
// 13 and 10 tenths on USB 3. The product 44 x 5880 = 258720 does not fit in 16 bits, so a narrower
// multiplication would give a wrong length.
TEST_F(BridgeTest, SpeedLevelsSetTheLineLength) {
    const SpeedCase cases[] = {
        // First kind, from the window width: Model13 at 3488 columns.
        {"Model13Res0", Model::kModel13, true, 0, {32832, 24528, 17552}},
        // Model03 on USB 3 at 3664 columns.
        {"Model03Usb3Res0", Model::kModel03, false, 0, {34416, 22944, 17296}},
        // Second kind, 32-bit products of the base 5880: 44 x 5880 / 10 = 25872.
        {"Model07Usb2", Model::kModel07, true, 0, {25872, 16464, 12936}},
        {"Model07Usb3", Model::kModel07, false, 0, {11760, 7644, 5880}},
        {"Model16", Model::kModel16, true, 0, {25872, 16464, 12936}},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeDriver& d = OpenBridge(c.model, c.usb2);
        pipeline.resolution = static_cast<uint8_t>(c.res);
        // All levels run on one open device. Level 3 follows level 2 with the same line length and
        // must still write it, since the journal is emptied before each call.
        for (uint16_t level : {0, 1, 2, 3}) {
            cam.ClearJournal();
            ASSERT_EQ(d.Device().SetSpeedInternal(level), S_OK);
            const uint16_t L = c.lineLengths[level < 2 ? level : 2];
            // The second kind takes the length as one word. The first takes two bytes inside a
            // group: 32832 is 0x8040, written as 0x80 and 0x40.
            const BridgeSteps expected =
                c.model == Model::kModel07 || c.model == Model::kModel16
                    ? StepsOf('S', {0x300C, L})
                    : StepsOf('S', {0x0104, 1, 0x0342, static_cast<uint16_t>(L >> 8), 0x0343,
                                    static_cast<uint16_t>(L & 0xFF), 0x0104, 0});
            EXPECT_EQ(BridgeJournal(cam), expected) << "level " << level;
        }
        driver.reset();
        usbsim::Reset();
    }
}

TEST_F(BridgeTest, FirstKindLineLengthHasItsFloorForNarrowWindows) {
    BridgeDriver& d = OpenBridge(Model::kModel13, true);
    auto& device = static_cast<ByteSensorDevice&>(d.Device());
    ASSERT_EQ(d.Start(2), S_OK);
    cam.ClearJournal();
    // A 320-column region at resolution 2: 6 x 320 + 680 = 2600 is raised to 3000.
    ASSERT_EQ(device.SetRoiInternal({0, 0, 320, 32}), S_OK);
    EXPECT_EQ(device.WindowWidth(), 320);
    // The line length is checked after a speed call, which works it out from the window set just
    // above, now 320 columns wide.
    ASSERT_EQ(device.SetSpeedInternal(1), S_OK);
    EXPECT_EQ(device.LineLength(), 3000);
    ASSERT_EQ(device.SetSpeedInternal(0), S_OK);
    // Level 0 gives 3880, above the floor of 3000, so the formula's result stands unchanged.
    EXPECT_EQ(device.LineLength(), 10 * 320 + 680);
}

// Both rectangles hold edges (left, top, right, bottom), not a corner and a size: {96, 100, 416,
// 132} is 320 x 32.
struct AlignCase {
    Model model;
    int res;
    DeviceRect in, out;
};

// Near the right and bottom borders the far edges stay and the near ones move: 3488 - 320 = 3168
// and 2610 - 32 = 2578. A region that is already aligned and large enough comes back as it was.
TEST_F(BridgeTest, RegionAlignmentAndTheSmallestRegion) {
    const AlignCase cases[] = {
        // To 8 columns and even rows, then grown to 320 x 32 towards the side
        // with more room.
        {Model::kModel13, 0, {100, 101, 300, 120}, {96, 100, 416, 132}},
        {Model::kModel13, 0, {0, 0, 100, 10}, {0, 0, 320, 32}},
        {Model::kModel13, 0, {3400, 2600, 3488, 2610}, {3168, 2578, 3488, 2610}},
        {Model::kModel07, 1, {1, 1, 5, 5}, {0, 0, 320, 32}},
        // All zero is the whole frame of the current resolution.
        {Model::kModel24, 0, {}, {0, 0, 3584, 2748}},
        {Model::kModel24, 1, {}, {0, 0, 1792, 1374}},
        {Model::kModel05, 0, {8, 8, 808, 608}, {8, 8, 808, 608}},
    };
    for (const AlignCase& c : cases) {
        BridgeDriver& d = OpenBridge(c.model, true);
        // An all-zero region is resolved through the pipeline's resolution, so it has to be set
        // before AlignRoi; no start is needed.
        pipeline.resolution = static_cast<uint8_t>(c.res);
        const DeviceRect got = d.Device().AlignRoi(c.in);
        EXPECT_EQ(got, c.out) << modelids::Identity(c.model).designation << " (" << c.in.left
                              << ", " << c.in.top << ", " << c.in.right << ", " << c.in.bottom
                              << ") -> (" << got.left << ", " << got.top << ", " << got.right
                              << ", " << got.bottom << ")";
        driver.reset();
        usbsim::Reset();
    }
}

// A raw frame is counted at one byte per pixel. A region replaces the width and height passed in,
// and the transfer size stays 0x80000 even for a frame of only 10240 bytes.
TEST_F(BridgeTest, FramesAreTheRegionsAreaInHalfMegabyteTransfers) {
    BridgeDriver& d = OpenBridge(Model::kModel14, true);
    const DeviceRect region{96, 100, 416, 132};
    EXPECT_EQ(d.Shape(3264, 2448, nullptr).frameBytes, 3264u * 2448);
    EXPECT_EQ(d.Shape(3264, 2448, &region).frameBytes, 320u * 32);
    EXPECT_EQ(d.Shape(3264, 2448, &region).transferBytes, 0x80000u);
}

// The device is built by hand because OpenBridge clears the journal once the camera is open, and
// the requests sent during the open are what is checked here.
TEST_F(BridgeTest, OpenHandsTheChallengeAndTheHostSystem) {
    struct Case {
        uint16_t revision;
        bool newOpen;
    };
    for (const Case& c : {Case{kBridgeRevision, false}, Case{0x0100, true}}) {
        SCOPED_TRACE(c.revision);
        usbsim::Reset();
        row = &Row(Model::kModel16, true);
        spec = usbsim::PlugSpec{};
        spec.address = 21;
        spec.productId = modelids::Identity(Model::kModel16).usb2[0];
        spec.revision = c.revision;
        bridge = std::make_shared<usbsim::BridgeProfile>(Model::kModel16);
        spec.profile = bridge;
        cam = usbsim::Plug(spec);
        id = IdOf(spec);
        driver = MakeBridgeDriver(Model::kModel16, id.c_str(), &row->info, pipeline);
        ASSERT_EQ(driver->Open(), S_OK);
        // A second open succeeds without repeating the handshake; the counts of one below would be
        // two otherwise.
        EXPECT_EQ(driver->Open(), S_OK) << "opened once";
        const auto checks = cam.Requests(usbproto::kReqSelfCheck);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].length, 4) << "the challenge form";
        EXPECT_EQ(checks[0].data.size(), 4u);
        EXPECT_EQ(cam.Requests(usbproto::kReqHostOs).size(), 1u);
        EXPECT_EQ(cam.Requests(usbproto::kReqNewOpen).size(), c.newOpen ? 1u : 0u);
        EXPECT_TRUE(cam.Requests(usbproto::kReqLegacyStream).empty()) << "no legacy start";
        driver.reset();
    }
}

// A sensor that never shows its identity: the start gives up after 2 s. The
// private flag 0x80000 lets the first kind's start go on, never a region
// write and never the second kind.
struct IdentityCase {
    // start is the result expected from the device's start; its sign also selects which half of
    // the test runs.
    Model model;
    bool anySensorFlag;
    HRESULT start;
};

class BridgeIdentity : public BridgeTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(BridgeIdentity, ASilentSensorFailsAfterTwoSeconds) {
    const IdentityCase& c = GetParam();
    BridgeDriver& d = OpenBridge(c.model, true);
    // The identity is taken away only after the open, so the open succeeds and the start is the
    // first to miss it.
    cam.Access([&](usbsim::CameraCore&) { bridge->SetIdentity(0); });
    if (c.anySensorFlag) g_privateFlags |= 0x80000;
    uint32_t begin = ClockGetTime();
    EXPECT_EQ(d.Start(0), c.start);
    uint32_t took = ClockGetTime() - begin;
    if (c.start < 0) {
        EXPECT_GE(took, 2000u);
        EXPECT_LT(took, 10000u) << "gives up, never hangs";
        const BridgeSteps steps = BridgeJournal(cam);
        ASSERT_FALSE(steps.empty());
        // BridgeJournal folds repeated identity reads into one step, so a last step of this kind
        // means that no sensor list, window or stream-on write followed the failed wait.
        EXPECT_EQ(steps.back().kind, BridgeStep::kIdentity) << "nothing written after the wait";
        return;
    }
    EXPECT_LT(took, 2000u) << "the flag ends the wait";
    begin = ClockGetTime();
    // Same device, flag still set: the region write ignores the flag, waits the full time and
    // fails.
    EXPECT_EQ(d.Device().SetRoiInternal({0, 0, 320, 32}), VANDRELCAM_E_GEN_FAILURE);
    took = ClockGetTime() - begin;
    EXPECT_GE(took, 2000u);
}

INSTANTIATE_TEST_SUITE_P(
    Models, BridgeIdentity,
    ::testing::Values(IdentityCase{Model::kModel13, false, VANDRELCAM_E_GEN_FAILURE},
                      IdentityCase{Model::kModel05, true, S_OK},
                      IdentityCase{Model::kModel16, true, VANDRELCAM_E_GEN_FAILURE}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) {
        // Test names must be unique within the suite, so the suffix keeps a model's flagged and
        // unflagged cases apart.
        return std::string(modelids::Identity(info.param.model).designation) +
               (info.param.anySensorFlag ? "WithFlag" : "");
    });

TEST_F(BridgeTest, TheSensorIsAskedOnlyAfterTheBridgeIsSetUp) {
    BridgeDriver& d = OpenBridge(Model::kModel24, true);
    ASSERT_EQ(d.Start(1), S_OK);
    const BridgeSteps steps = BridgeJournal(cam);
    // Finds the first identity read; its two values stay 0, so a step made from the kind alone
    // compares equal.
    const auto identity = std::find(steps.begin(), steps.end(), BridgeStep{BridgeStep::kIdentity});
    ASSERT_NE(identity, steps.end());
    // The step just before the first identity read must be the bridge write that ends the set-up
    // table. Asking the sensor any earlier would put another step here.
    EXPECT_EQ(*(identity - 1), (BridgeStep{BridgeStep::kBridge, 0x376C, 0}));
}

}  // namespace
}  // namespace vandrel::test
