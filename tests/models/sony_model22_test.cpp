// Model22's device operations on its simulated camera: the ready wait at
// open, region alignment, the line period by window and image processor,
// the trigger sequences with the single-frame long exposure, the bit-depth
// switch, the cooler, the temperature with its absolute-zero guard and the
// frame memory.
#include <chrono>

#include "base/private_flags.h"
#include "sony_expected.h"

namespace vandrel::test {
namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class Model22Test : public SonyTest {
  protected:
    // Plugs the camera and builds the device without opening it.
    CModel22& Plugged(const std::function<void(usbsim::SonyFpgaProfile&)>& configure) {
        PlugSony(modelids::kModel22, false, configure);
        m22 = std::make_unique<CModel22>(id.c_str(), &row->info, nullptr, pipeline);
        pipeline.device = m22.get();
        return *m22;
    }
    int IdentityReads() const {
        int reads = 0;
        cam.Access([&](usbsim::CameraCore&) { reads = sony->IdentityReads(); });
        return reads;
    }
};

TEST_F(Model22Test, ReadyWaitPollsTheIdentityUntilTheCameraAnswers) {
    // Each poll is one register read (two requests); ready at the third poll.
    CModel22& d = Plugged([](usbsim::SonyFpgaProfile& p) { p.SetReadyAfterReads(4); });
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(d.OpenDevice(), S_OK);
    EXPECT_EQ(IdentityReads(), 6);
    EXPECT_GE(MsSince(start), 3 * 100 + 2 * 30) << "100 ms before each read, 30 ms after a miss";
    EXPECT_EQ(d.OpenDevice(), S_OK) << "opened once";
    EXPECT_EQ(IdentityReads(), 6);
}

TEST_F(Model22Test, ReadyWaitGivesUpAfterTwoSeconds) {
    CModel22& d = Plugged([](usbsim::SonyFpgaProfile& p) { p.SetIdentity(0x1234); });
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(d.OpenDevice(), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_GT(MsSince(start), 2000);
    EXPECT_LT(MsSince(start), 2600);
    EXPECT_EQ(d.OpenDevice(), VANDRELCAM_E_GEN_FAILURE) << "a failed open is not retried";
}

TEST_F(Model22Test, TheAnySensorFlagEndsTheReadyWaitAtTheFirstRead) {
    CModel22& d = Plugged([](usbsim::SonyFpgaProfile& p) { p.SetIdentity(0x1234); });
    PutPrivateFlags(kFlagIgnoreStoredSettings, kFlagIgnoreStoredSettings);
    EXPECT_EQ(d.OpenDevice(), S_OK);
    EXPECT_EQ(IdentityReads(), 2) << "one register read";
}

TEST_F(Model22Test, AlignRoiStepsAndTheSmallestRegionAtFullResolution) {
    CModel22& d = OpenModel22();
    struct Case {
        uint8_t res;
        DeviceRect in, out;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, {0, 0, 5440, 3648}},
        {2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, {10, 10, 100, 100}, {8, 8, 248, 248}},
        {0, {5400, 3600, 5440, 3648}, {5200, 3408, 5440, 3648}},  // grows left and up
        {0, {100, 200, 1000, 203}, {96, 200, 1000, 440}},
        {1, {3, 5, 13, 7}, {0, 4, 16, 8}},  // no growth below full resolution
        {3, {17, 9, 1001, 611}, {16, 8, 1008, 612}},
    };
    for (const Case& c : cases) {
        pipeline.resolution = c.res;
        const DeviceRect r = d.AlignRoi(c.in);
        EXPECT_EQ(r, c.out) << "res " << int(c.res) << ": " << r.left << ", " << r.top << ", "
                            << r.right << ", " << r.bottom;
    }
}

TEST_F(Model22Test, LinePeriodFollowsTheWindowAndTheImageProcessor) {
    CModel22& d = OpenModel22();
    pipeline.running = true;
    struct Case {
        uint8_t res;
        uint16_t width;
        uint8_t isp;
        bool deep;
        uint16_t level;
        int32_t period;
    };
    const Case cases[] = {
        {0, 2720, 40, false, 2, 1632},  // truncate(3200 x 0.5) + 32
        {0, 5440, 60, false, 4, 7200},  // 2160 + 32, raised for the new processor
        {0, 5440, 60, true, 0, 43232},  // 43200 + 32
        {0, 5440, 60, false, 0, 21632}, {0, 240, 0, false, 0, 720},  // raised for the old processor
        {1, 4096, 60, false, 1, 10400},                              // written as it stands
        {1, 4096, 0, true, 1, 3530},  // the old processor ignores the depth
        {2, 2736, 60, true, 3, 4000},   {3, 1824, 0, false, 9, 2160},  // level 4 and above
    };
    for (const Case& c : cases) {
        pipeline.resolution = c.res;
        pipeline.deep = c.deep;
        d.SetIspVersion(c.isp);
        ASSERT_GE(d.SetRoiInternal({0, 0, c.width, 240}), 0);
        cam.ClearJournal();
        EXPECT_EQ(d.SetSpeedInternal(c.level), S_OK);
        EXPECT_EQ(d.LinePeriod(), c.period) << "res " << int(c.res) << " level " << c.level;
        EXPECT_EQ(SonyJournal(cam), SonySteps{W(0x8000, static_cast<uint16_t>(c.period))});
    }
}

TEST_F(Model22Test, ATriggerAboveFiveSecondsArmsOneLongExposure) {
    CModel22& d = OpenModel22();
    pipeline.exposure = 10000000;
    EXPECT_GE(d.TriggerInternal(1), 0);
    EXPECT_TRUE(d.LongExposureArmed());
    EXPECT_EQ(SonyJournal(cam), Join({{S(0x08, 0x00), W(0xE600, 0), W(0x0A00, 0), W(0x0A00, 1),
                                       W(0x0A00, 0), W(0xE600, 1), F()},
                                      {S(0x08, 0x01), W(0xB600, 1)},
                                      FlushPulse(),
                                      {W(0x0A00, 1), S(0x00, 0x10), W(0xB600, 1)}}));

    // More frames during a long exposure: accepted, nothing sent.
    cam.ClearJournal();
    EXPECT_EQ(d.TriggerInternal(3), S_OK);
    EXPECT_TRUE(SonyJournal(cam).empty());
    EXPECT_TRUE(d.LongExposureArmed());

    // A shorter exposure's trigger first undoes the long one.
    pipeline.exposure = 1000000;
    cam.ClearJournal();
    EXPECT_GE(d.TriggerInternal(1), 0);
    EXPECT_FALSE(d.LongExposureArmed());
    EXPECT_EQ(SonyJournal(cam),
              Join({{W(0xB600, 0), S(0x08, 0x00), S(0x00, 0x00)}, RestartTail(1)}));

    // Unarmed, a trigger is the restart tail alone.
    cam.ClearJournal();
    EXPECT_GE(d.TriggerInternal(2), 0);
    EXPECT_EQ(SonyJournal(cam), RestartTail(2));
}

TEST_F(Model22Test, StopAndStreamDuringALongExposureSkipTheRestartTail) {
    CModel22& d = OpenModel22();
    pipeline.exposure = 6000000;
    ASSERT_GE(d.TriggerInternal(1), 0);
    cam.ClearJournal();
    EXPECT_GE(d.TriggerInternal(0xFFFF), 0);
    EXPECT_FALSE(d.LongExposureArmed());
    EXPECT_EQ(SonyJournal(cam), Join({StreamStopList(), FlushPulse(), {W(0x0A00, 0xFFFF)}}));
    cam.ClearJournal();
    EXPECT_GE(d.TriggerInternal(0), 0);
    EXPECT_EQ(SonyJournal(cam), Join({StreamStopList(), {F()}, FlushPulse()}));
    // Exactly 5 s is not a long exposure.
    pipeline.exposure = 5000000;
    cam.ClearJournal();
    EXPECT_GE(d.TriggerInternal(0), 0);
    EXPECT_EQ(SonyJournal(cam), Model22Stop());
}

TEST_F(Model22Test, TriggerModeStopsTheStreamAndWindowsNoLongerRestartIt) {
    CModel22& d = OpenModel22();
    d.SetTriggerMode(1);
    d.ApplyTriggerMode(0);
    EXPECT_EQ(SonyJournal(cam), Join({Model22Stop(), {F()}}));
    cam.ClearJournal();
    pipeline.resolution = 3;
    EXPECT_GE(d.SetRoiInternal({0, 0, 1824, 1216}), 0);
    const SonySteps journal = SonyJournal(cam);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), W(0xE800, 1)) << "no stream restart in trigger mode";
    d.SetTriggerMode(0);
    cam.ClearJournal();
    d.ApplyTriggerMode(1);
    EXPECT_EQ(SonyJournal(cam), Join({Model22Stream(), {F()}}));
}

TEST_F(Model22Test, BitDepthRewritesTheSensorDepthAndTheWindow) {
    CModel22& d = OpenModel22();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_GE(d.SetRoiInternal({800, 400, 1800, 1400}), 0);
    pipeline.deep = true;
    cam.ClearJournal();
    d.SetBitDepthInternal(1);
    // Speed 3 at width 1000: truncate(2560 x 1000 / 5440) + 32 = 502, raised
    // to 720; 10 ms gives 667 lines of the frame of 1000 + 80.
    const SonySteps speed = SpeedAndExposure(720, 1080 - 667, 1080);
    EXPECT_EQ(SonyJournal(cam),
              Join({{S(0x05, 0x03), S(0x06, 0x30), S(0x07, 0x50), W(0x0200, 1)},
                    Model22Window(0, 1000, 1000, 800, 400, speed, {0x3A03, 4000})}));
    ASSERT_EQ(d.bStartStream(), S_OK);
    const DeviceRect region{800, 400, 1800, 1400};
    EXPECT_TRUE(ReadsExactFrame(d, 5440, 3648, &region));
    EXPECT_EQ(frame.size(), 1000u * 1000 * 2 + 20);
}

TEST_F(Model22Test, CoolerTargetFrameMemoryAndVersion) {
    CModel22& d = OpenModel22();
    EXPECT_GE(d.bSetTec(1), 0);
    EXPECT_TRUE(d.CoolerPowered());
    EXPECT_EQ(SonyJournal(cam),
              (SonySteps{W(0x2700, 0), W(0xB000, 0), W(0xD000, 0), W(0xA000, 48), W(0x2700, 1)}));
    cam.ClearJournal();
    EXPECT_GE(d.bSetTec(0), 0);
    EXPECT_FALSE(d.CoolerPowered());
    EXPECT_EQ(SonyJournal(cam), (SonySteps{W(0x2700, 0), W(0xF000, 0)}));

    cam.ClearJournal();
    EXPECT_GE(d.bSetTecTarget(-100), 0);
    EXPECT_GE(d.DdrFlush(), 0);
    EXPECT_GE(d.bSetDdrRealtime(1), 0);
    EXPECT_EQ(SonyJournal(cam),
              (SonySteps{W(0x2600, 0xFF9C), W(0xE800, 0), F(), W(0xE800, 1), W(0xEA00, 1)}));

    cam.ClearJournal();
    uint16_t version = 0;
    EXPECT_EQ(d.GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0102);
    EXPECT_EQ(d.GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(SonyJournal(cam), (SonySteps{R(0xFEFF), R(0xFEFF)})) << "read at every call";
    EXPECT_EQ(d.PipelineValue(), 0x003D003Du) << "cooler voltage 61 to 61";
    EXPECT_EQ(d.bGetTecVoltage(), 61);
}

// The reading is tenths of a degree; at or below absolute zero it is no
// temperature (the converter's "no reading" 0x8000 among them).
TEST_F(Model22Test, TemperatureIsTenthsOfADegreeAboveAbsoluteZero) {
    CModel22& d = OpenModel22();
    struct Case {
        int16_t raw;
        HRESULT result;
    };
    const Case cases[] = {{215, S_OK},      {0, S_OK},       {-1, S_OK},
                          {-2729, S_OK},    {-2730, E_FAIL}, {-2731, E_FAIL},
                          {-32768, E_FAIL}, {32767, S_OK},   {7, S_OK}};
    for (const Case& c : cases) {
        cam.Access([&](usbsim::CameraCore&) { sony->SetTemperature(c.raw); });
        int16_t tenths = 12345;
        EXPECT_EQ(d.bGetTemperature(&tenths), c.result) << c.raw;
        EXPECT_EQ(tenths, c.result == S_OK ? c.raw : 12345) << c.raw;
    }
    // With the cooler's power off the converter is woken by two zero writes
    // first; with it on, it is read at once.
    cam.ClearJournal();
    int16_t tenths = 0;
    EXPECT_EQ(d.bGetTemperature(&tenths), S_OK);
    EXPECT_EQ(SonyJournal(cam), (SonySteps{W(0x6000, 0), W(0x6000, 0), R(0x6000)}));
    ASSERT_GE(d.SetCoolerPower(1), 0);
    cam.ClearJournal();
    EXPECT_EQ(d.bGetTemperature(&tenths), S_OK);
    EXPECT_EQ(SonyJournal(cam), SonySteps{R(0x6000)});
    // A failed read is a failure too.
    cam.Inject({usbsim::ControlFault::kStall, usbproto::kReqReadReg, 0, -1, 0});
    EXPECT_EQ(d.bGetTemperature(&tenths), E_FAIL);
    EXPECT_EQ(d.bGetTemperature(nullptr), E_POINTER);
}

}  // namespace
}  // namespace vandrel::test
