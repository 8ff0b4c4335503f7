// The start of the Sony-sensor models at each resolution and pixel depth
// (Model21 also by FPGA generation and image processor): the camera's
// journal equals the sensor lists, readout modes, windows, packet layout,
// speed, exposure and stream sequences, and the camera, whose frames follow
// what was written, streams frames of exactly the length the driver reads.
// Also the still switch and back, and the stop.
#include "sony_expected.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// The line period counts 48 ticks to the microsecond, vmax is the frame length in lines and shs
// the line where the shutter starts, so vmax - shs lines are exposed. Model22 rounds to the
// nearest line: 480000 / 420 = 1142.9 gives 1143, hence shs = 3744 - 1143 = 2601.
struct Timing {
    uint16_t period;
    uint32_t shs, vmax;
};

// ---- Model22: at its highest speed (3) with a 10 ms exposure ----

struct Model22Case {
    bool usb2;
    // Index into row->info.res and the argument of StartCamera: 0 is the full 5440 x 3648, 3 is
    // 1824 x 1216.
    int res;
    bool deep;
    Timing timing;
    PacketLayout packets;
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within the suite. Timing and packets are left out of the name, so two cases that differ only
// there would collide.
std::string Describe(const Model22Case& c) {
    return std::string(c.usb2 ? "Usb2" : "Usb3") + "_Res" + std::to_string(c.res) +
           (c.deep ? "_Deep" : "_Byte");
}

// clang-format off
const Model22Case kModel22Cases[] = {
    {false, 0, false, {2592, 3543, 3728}, {0x280A, 40128}},
    {false, 0, true, {2592, 3543, 3728}, {0x1015, 80256}},
    {false, 1, false, {2120, 2014, 2240}, {0x0008, 17280}},
    {false, 1, true, {2120, 2014, 2240}, {0x0010, 34560}},
    {false, 2, false, {852, 3150, 3713}, {0x1605, 10944}},
    {false, 2, true, {852, 3150, 3713}, {0x2C0A, 20064}},
    {false, 3, false, {420, 2601, 3744}, {0x2403, 4864}},
    {false, 3, true, {420, 2601, 3744}, {0x0807, 9728}},
    {true, 2, false, {852, 3150, 3713}, {0x1605, 10944}},
};
// clang-format on

class Model22Start : public SonyTest, public ::testing::WithParamInterface<Model22Case> {};

// The journal is compared as one list, so a missing, extra or reordered step fails the test. The
// frame read afterwards checks that the written registers and the driver's own frame length agree.
TEST_P(Model22Start, JournalEqualsTheSequencesAndTheCameraStreamsTheReadLength) {
    const Model22Case& c = GetParam();
    CModel22& d = OpenModel22(c.usb2);
    // Must precede StartCamera, which takes the depth from the pipeline; it decides the 0x0200
    // write, the mode list and the packet layout.
    pipeline.deep = c.deep;
    ASSERT_EQ(d.StartCamera(c.res), S_OK);
    const auto w = static_cast<uint16_t>(row->info.res[c.res].width);
    const auto h = static_cast<uint16_t>(row->info.res[c.res].height);
    const SonySteps speed = SpeedAndExposure(c.timing.period, c.timing.shs, c.timing.vmax);
    const uint16_t deep = c.deep ? 1 : 0;
    // The speed and exposure steps are expected twice, once within the window sequence and again
    // after it. The sensor leaves standby only then, and the stream starts last.
    EXPECT_EQ(SonyJournal(cam),
              Join({{S(0x00, 0x03)},
                    SensorInit(),
                    {W(0x0200, deep), S(0x02, 0), S(0x08, 0), S(0x1A, 0), S(0x45, 0)},
                    Model22Mode(c.res, c.deep),
                    Model22Window(c.res, w, h, 0, 0, speed, c.packets),
                    speed,
                    LeaveStandby(),
                    Model22Stream()}));
    // Calling front() on an empty vector is undefined, so the test must end here if no call was
    // recorded.
    ASSERT_FALSE(pipeline.calls.empty());
    EXPECT_EQ(pipeline.calls.front(), "InitPipeLineStep1");
    EXPECT_EQ(d.WindowWidth(), w);
    EXPECT_EQ(d.LinePeriod(), c.timing.period);

    ASSERT_EQ(d.bStartStream(), S_OK);
    // Two bytes a pixel when deep, else one, plus 20 bytes beyond the pixels: resolution 3 deep
    // gives 1824 x 1216 x 2 + 20 = 4435988.
    const uint32_t length = uint32_t{w} * h * (c.deep ? 2 : 1) + 20;
    EXPECT_EQ(d.FrameReadOf(w, h, nullptr).frameBytes, length);
    // The transfer size is the same 256 KiB for each case, whatever the frame's size.
    EXPECT_EQ(d.FrameReadOf(w, h, nullptr).transferBytes, 0x40000u);
    EXPECT_TRUE(ReadsExactFrame(d, w, h)) << "a frame of " << w << " x " << h;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model22Start, ::testing::ValuesIn(kModel22Cases),
                         [](const ::testing::TestParamInfo<Model22Case>& info) {
                             return Describe(info.param);
                         });

// ---- Model21 ----

struct Model21Case {
    bool usb2;
    int res;
    bool deep;
    // The values sit around the limits tested below: 512 and 4096 lie just outside 513 to 4095,
    // 513 is inside it but under 516, 1280 is under 1536 and 1600 above it.
    uint16_t fpga;
    uint8_t isp;  // above 55: the new image processor
    uint16_t speed;
    Timing timing;
};

// The third row of the table that follows, for example, becomes
// Usb3_Res0_Byte_Fpga512_NewIsp_Speed2. The processor enters only as above 55 or not, so two
// versions on the same side of that limit would give one name.
std::string Describe(const Model21Case& c) {
    return std::string(c.usb2 ? "Usb2" : "Usb3") + "_Res" + std::to_string(c.res) +
           (c.deep ? "_Deep" : "_Byte") + "_Fpga" + std::to_string(c.fpga) +
           (c.isp > 55 ? "_NewIsp" : "") + "_Speed" + std::to_string(c.speed);
}

// Exposure 10 ms: lines = (480000 - offset) / period.
// clang-format off
const Model21Case kModel21Cases[] = {
    {false, 0, false, 1600, 0, 0, {1480, 3404, 3728}},
    {false, 0, true, 1600, 0, 1, {2000, 3489, 3728}},
    {false, 0, false, 512, 60, 2, {7358, 3663, 3728}},
    {false, 0, true, 512, 60, 1, {19868, 3704, 3728}},
    {false, 1, false, 1600, 0, 0, {520, 2791, 3713}},
    {false, 1, true, 513, 0, 2, {500, 2754, 3713}},
    {false, 1, true, 1280, 60, 3, {1480, 3389, 3713}},
    {false, 2, false, 4096, 0, 1, {300, 2145, 3744}},
    {false, 2, true, 1600, 60, 0, {3264, 3597, 3744}},
    {true, 0, false, 1600, 0, 0, {1480, 3404, 3728}},
};
// clang-format on

class Model21Start : public SonyTest, public ::testing::WithParamInterface<Model21Case> {};

// Here the speed level varies as well, and the FPGA generation changes the mode list, the closing
// register writes and the bytes after the pixels.
TEST_P(Model21Start, JournalEqualsTheSequencesAndTheCameraStreamsTheReadLength) {
    const Model21Case& c = GetParam();
    CModel21& d = OpenModel21(c.fpga, c.isp, c.usb2);
    pipeline.deep = c.deep;
    // The start computes its line period from this level, so it has to be set beforehand.
    pipeline.speed = c.speed;
    ASSERT_EQ(d.StartCamera(c.res), S_OK);
    const bool newFpga = c.fpga >= 516 && c.fpga <= 4095;
    SonySteps extras;
    // Generation 512 or 4096 gets neither extra write, 513 and 1280 get only the first, and 1600
    // gets both, in this order at the end of the start.
    if (c.fpga > 512 && c.fpga < 4096) extras.push_back(W(0xEE00, 1));
    if (c.fpga >= 1536 && c.fpga <= 4095) extras.push_back(W(0xBE00, 14));
    EXPECT_EQ(SonyJournal(cam),
              Join({SensorInit(),
                    {W(0x0200, c.deep ? 1 : 0), S(0x02, 0)},
                    Model21Mode(c.res, newFpga),
                    SpeedAndExposure(c.timing.period, c.timing.shs, c.timing.vmax),
                    Model21Clear(),
                    LeaveStandby(),
                    Model21StreamOn(),
                    Model21Isp(),
                    extras}));
    EXPECT_EQ(d.LinePeriod(), c.timing.period);

    ASSERT_EQ(d.bStartStream(), S_OK);
    const auto w = static_cast<int32_t>(row->info.res[c.res].width);
    const auto h = static_cast<int32_t>(row->info.res[c.res].height);
    // Same range as the 0xEE00 write: 513 carries 60 bytes after the pixels, while 512 and 4096
    // carry 52.
    const uint32_t trailer = c.fpga >= 513 && c.fpga <= 4095 ? 60 : 52;
    EXPECT_EQ(d.FrameReadOf(w, h, nullptr).frameBytes,
              uint32_t(w) * uint32_t(h) * (c.deep ? 2 : 1) + trailer);
    EXPECT_TRUE(ReadsExactFrame(d, w, h)) << "a frame of " << w << " x " << h;
    EXPECT_EQ(record.extraBytes, trailer);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model21Start, ::testing::ValuesIn(kModel21Cases),
                         [](const ::testing::TestParamInfo<Model21Case>& info) {
                             return Describe(info.param);
                         });

// ---- Still switch and stop ----

TEST_F(SonyTest, Model22StillSwitchReprogrammesTheModeWithTheStreamStopped) {
    CModel22& d = OpenModel22();
    ASSERT_EQ(d.StartCamera(3), S_OK);
    // Drops the steps of the start, so that the comparison below covers the switch alone.
    cam.ClearJournal();
    // The timing of the resolution 0 byte case in kModel22Cases: a switch must end in the same
    // values as a fresh start.
    const SonySteps full = SpeedAndExposure(2592, 3543, 3728);
    EXPECT_GE(d.StillCapture(0, 1, 0), 0);
    EXPECT_EQ(pipeline.resolution, 0);
    // The stream is stopped and the frame memory flushed before the mode changes, and 0xFFFF to
    // 0x0A00 sets it running again at the very end. Neither the sensor's initial list nor the
    // standby steps are repeated.
    EXPECT_EQ(SonyJournal(cam), Join({{W(0x0A00, 0), W(0xE800, 0), F(), W(0xE800, 1)},
                                      Model22Mode(0, false),
                                      Model22Window(0, 5440, 3648, 0, 0, full, {0x280A, 40128}),
                                      full,
                                      {W(0x0A00, 0xFFFF)}}));
    ASSERT_EQ(d.bStartStream(), S_OK);
    EXPECT_TRUE(ReadsExactFrame(d, 5440, 3648)) << "the still's frame";

    cam.ClearJournal();
    EXPECT_GE(d.StillCapture(3, 0, 0), 0);
    const SonySteps bin3 = SpeedAndExposure(420, 2601, 3744);
    EXPECT_EQ(SonyJournal(cam), Join({{W(0x0A00, 0), W(0xE800, 0), F(), W(0xE800, 1)},
                                      Model22Mode(3, false),
                                      Model22Window(3, 1824, 1216, 0, 0, bin3, {0x2403, 4864}),
                                      bin3,
                                      {W(0x0A00, 0xFFFF)}}));
    // No second bStartStream is needed: the reading side goes on through the switch and takes the
    // new frame length.
    EXPECT_TRUE(ReadsExactFrame(d, 1824, 1216)) << "video again";
}

TEST_F(SonyTest, Model22StopEndsTheStreamAndPowersTheCoolerAndFanDown) {
    CModel22& d = OpenModel22();
    ASSERT_EQ(d.StartCamera(2), S_OK);
    cam.ClearJournal();
    d.StopCamera();
    // These are the two writes of bSetTec(0), 0x2700 and 0xF000, with 0xE000 between them, and
    // they come after the stream has ended.
    EXPECT_EQ(SonyJournal(cam), Join({Model22Stop(), {W(0x2700, 0), W(0xE000, 0), W(0xF000, 0)}}));
    EXPECT_FALSE(d.CoolerPowered());
}

TEST_F(SonyTest, Model21StillSwitchRunsTheSensorThroughStandby) {
    CModel21& d = OpenModel21(1600);
    ASSERT_EQ(d.StartCamera(2), S_OK);
    cam.ClearJournal();
    // Changed only after the start, so the new gain can reach the sensor through the switch alone:
    // 200 percent is code 0x400, expected below as 0x00 in register 0x09 and 0x04 in 0x0A.
    pipeline.gain = 200;
    EXPECT_GE(d.StillCapture(0, 1, 0), 0);
    EXPECT_EQ(pipeline.resolution, 0);
    // Speed 3: period 740; 10 ms gives (480000 - 209) / 740 = 648 lines.
    EXPECT_EQ(SonyJournal(cam), Join({Model21StreamOff(),
                                      {S(0x00, 0x03)},
                                      Model21Mode(0, true),
                                      SpeedAndExposure(740, 3728 - 648, 3728),
                                      {S(0x09, 0x00), S(0x0A, 0x04)},
                                      LeaveStandby(),
                                      Model21StreamOn()}));
    ASSERT_EQ(d.bStartStream(), S_OK);
    EXPECT_TRUE(ReadsExactFrame(d, 5440, 3648)) << "the still's frame";

    cam.ClearJournal();
    d.StopCamera();
    // Unlike Model22, this stop writes nothing beyond the stream-off list.
    EXPECT_EQ(SonyJournal(cam), Model21StreamOff());
}

}  // namespace
}  // namespace vandrel::test
