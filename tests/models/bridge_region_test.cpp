// Region writes of the bridge models: every region reprogrammes the whole
// chain for the region's picture, and the camera then sends frames of the
// region's area. A region write that fails says so.
#include "bridge_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct RegionCase {
    const char* name;
    Model model;
    bool usb2;
    int res;
    bool skip;
    DeviceRect rect;  // aligned
    Window window;
    uint16_t lineLength;
    Exposure exposure;
};

// At the highest speed (2), a 10 ms exposure and unity gain.
std::vector<RegionCase> RegionCases() {
    // clang-format off
    return {
        // 420 x 10000 / 4600 = 913 lines, past the 32 rows of the window.
        {"Model03Usb3", Model::kModel03, false, 0, false, {96, 100, 416, 132},
         {288, 244, 615, 283, 328, 40}, 4600, {913, 935, 0}},
        {"Model05Usb2", Model::kModel05, true, 1, false, {64, 64, 704, 544},
         {488, 372, 1783, 1347, 648, 488}, 5060, {332, 540, 0}},
        {"Model13", Model::kModel13, true, 1, false, {200, 100, 712, 356},
         {680, 410, 1719, 937, 520, 264}, 4548, {369, 391, 0}},
        {"Model14", Model::kModel14, true, 2, false, {16, 16, 336, 48},
         {488, 382, 1799, 541, 328, 40}, 3140, {535, 557, 0}},
        {"Model24", Model::kModel24, true, 2, false, {0, 0, 320, 32},
         {232, 144, 1543, 303, 328, 40}, 3140, {535, 557, 0}},
        // At the right edge the distance from it is 0: the window starts at column 4.
        {"Model07RightEdge", Model::kModel07, true, 0, false, {2272, 1000, 2592, 1032},
         {4, 1008, 331, 1043, 328, 40, 0x4041, 180, 4}, 7937, {241, 0, 0}},
        {"Model16Skip", Model::kModel16, true, 2, true, {64, 32, 384, 96},
         {1060, 132, 2349, 397, 324, 68, 0x41C7, 108, 2}, 3599, {531, 0, 0}},
    };
    // clang-format on
}

class BridgeRegion : public BridgeTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(BridgeRegion, RegionReprogrammesTheChainAndFramesHaveItsArea) {
    const RegionCase& c = GetParam();
    BridgeDriver& d = OpenBridge(c.model, c.usb2);
    pipeline.skip = c.skip;
    ASSERT_EQ(d.Start(c.res), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    ASSERT_TRUE(ReadsExactFrame(c.res));
    ASSERT_EQ(d.Device().AlignRoi(c.rect), c.rect);

    cam.ClearJournal();
    ASSERT_EQ(d.Device().SetRoiInternal(c.rect), S_OK);
    const auto w = static_cast<uint16_t>(c.rect.Width());
    const auto h = static_cast<uint16_t>(c.rect.Height());
    EXPECT_EQ(BridgeJournal(cam),
              ExpectedProgramme({c.model, c.usb2, c.res, w, h, c.window, c.lineLength, c.exposure},
                                true));
    EXPECT_EQ(d.Shape(1, 1, &c.rect).frameBytes, uint32_t{w} * h);
    EXPECT_TRUE(ReadsExactFrame(c.res, &c.rect)) << "frames of the region";

    // The whole frame again.
    ASSERT_EQ(d.Device().SetRoiInternal({}), S_OK);
    EXPECT_TRUE(ReadsExactFrame(c.res));
}

INSTANTIATE_TEST_SUITE_P(Models, BridgeRegion, ::testing::ValuesIn(RegionCases()),
                         [](const ::testing::TestParamInfo<RegionCase>& info) {
                             return std::string(info.param.name);
                         });

// A region write whose sensor does not answer gives up after 2 s with
// 0x8007001F and writes nothing more; before, the write reported nothing
// and left the camera unprogrammed while the host believed it done.
TEST_F(BridgeTest, ARegionWriteThatLosesTheSensorFails) {
    BridgeDriver& d = OpenBridge(Model::kModel13, true);
    ASSERT_EQ(d.Start(1), S_OK);
    std::vector<uint32_t> events;
    d.Device().SetEventSink([&](uint32_t code) { events.push_back(code); });
    cam.Access([&](usbsim::CameraCore&) { bridge->SetIdentity(0); });
    cam.ClearJournal();
    EXPECT_EQ(d.Device().bWriteRoi(DeviceRect{0, 0, 320, 32}), VANDRELCAM_E_GEN_FAILURE);
    const BridgeSteps steps = BridgeJournal(cam);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().kind, BridgeStep::kIdentity);
    EXPECT_TRUE(events.empty()) << "no 'region rewritten' for a region that was not";
}

// A write that fails inside the region write: the sequence still runs to
// its end (the bridge back in its running state), and the failure is the
// result.
TEST_F(BridgeTest, ARegionWriteWithAFailedRegisterWriteReportsIt) {
    for (Model m : {Model::kModel24, Model::kModel16}) {
        SCOPED_TRACE(modelids::Identity(m).designation);
        BridgeDriver& d = OpenBridge(m, true);
        ASSERT_EQ(d.Start(0), S_OK);
        cam.ClearJournal();
        usbsim::ControlFault fault;
        fault.kind = usbsim::ControlFault::kStall;
        fault.request = usbproto::kReqWriteReg;
        fault.skip = 40;  // inside the sensor set-up
        fault.count = 1;
        cam.Inject(fault);
        EXPECT_EQ(d.Device().SetRoiInternal({0, 0, 320, 32}), E_FAIL);
        const BridgeSteps steps = BridgeJournal(cam);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), (BridgeStep{BridgeStep::kMode, 3}));
        driver.reset();
        usbsim::Reset();
    }
}

TEST_F(BridgeTest, SecondKindBinSkipWaitsForTheNextRegionWrite) {
    for (Model m : {Model::kModel07, Model::kModel16}) {
        SCOPED_TRACE(modelids::Identity(m).designation);
        BridgeDriver& d = OpenBridge(m, true);
        EXPECT_TRUE(row->info.flag & MF_BINSKIP);
        ASSERT_EQ(d.Start(1), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        pipeline.skip = true;
        d.Device().SetBinSkipInternal(1);
        EXPECT_TRUE(BridgeJournal(cam).empty());
        EXPECT_TRUE(d.Device().PendingRegion());
        EXPECT_EQ(pipeline.calls, std::vector<std::string>{"ReloadDefectsForRes"});
        driver.reset();
        usbsim::Reset();
    }
}

}  // namespace
}  // namespace vandrel::test
