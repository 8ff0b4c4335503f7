// Model23's device operations on its simulated camera: the ready wait and
// open, the line length of a bandwidth share and the frame-rate limits, the
// exposure's shutter and frame length (and the I/O unit's copy, which
// saturates), gain, frame memory, region alignment, window writes, heater,
// cooler, fan, temperature, frame stamps and construction values.
#include "model23_expected.h"

namespace vandrel::test::m23 {
namespace {

TEST_F(Model23Test, OpenWaitsForTheIdentityAndReadsBothVersions) {
    PlugModel23(false, [](usbsim::Model23Profile& p) {
        p.SetReadyAfterReads(3);
        p.SetIspVersion(60);
        p.SetFpgaVersion(0x0321);
    });
    device = std::make_unique<CModel23>(id.c_str(), &row->info, nullptr, pipeline);
    EXPECT_EQ(device->OpenDevice(), S_OK);
    EXPECT_EQ(device->IspVersion(), 60);
    EXPECT_TRUE(device->IsNewIsp());
    EXPECT_EQ(device->FpgaVersion(), 0x0321);
    uint16_t version = 0;
    EXPECT_EQ(device->GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0321);
}

TEST_F(Model23Test, OpenGivesUpAfterTwoSecondsWithoutTheIdentity) {
    PlugModel23(false, [](usbsim::Model23Profile& p) { p.SetIdentity(0); });
    device = std::make_unique<CModel23>(id.c_str(), &row->info, nullptr, pipeline);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(device->OpenDevice(), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2000));
}

TEST_F(Model23Test, ConstructionValues) {
    const ModelConstants& c = *SonyConstantsOf(modelids::kModel23);
    EXPECT_EQ(c.rawBufferBytes, 39702144u);
    EXPECT_EQ(c.transferBytes, 0x40000u);
    EXPECT_EQ(c.endpoint, 1);
    EXPECT_EQ(c.transfers, 4u);
    EXPECT_EQ(c.colorFilterOrder, 1);
    EXPECT_EQ(c.readoutModes, 3u);
    EXPECT_EQ(c.minExposureUs, 100u);
    EXPECT_EQ(c.maxExposureUs, 3600000000u);
    EXPECT_EQ(c.defaultExposureUs, 2000u);
    EXPECT_EQ(c.videoModeExposureUs, 2000u);
    EXPECT_EQ(c.triggerModeExposureUs, 5000000u);
    EXPECT_EQ(c.heaterLevel, 2);
    CModel23& d = Open();
    EXPECT_EQ(d.PipelineValue(), 0x003D003Du) << "cooler voltage 61 to 61";
    EXPECT_TRUE(d.HasReload());
    EXPECT_EQ(d.TriggerSource(), 5);
}

// The line length of a bandwidth share: base x 100 / share, at most 0xFFFE,
// never 0 and always even; the frame-rate limits follow from it.
TEST_F(Model23Test, BandwidthSetsTheLineLengthAndTheFrameRateLimits) {
    CModel23& d = Started(0);
    struct Case {
        uint8_t percent;
        bool deep;
        uint32_t hmax;
    };
    const Case cases[] = {{100, false, 690},
                          {30, false, 2300},
                          {1, true, 0xFFFE},
                          {7, false, 9858},
                          {100, true, 1380}};
    for (const Case& c : cases) {
        pipeline.deep = c.deep;
        EXPECT_EQ(d.SetBandwidth(c.percent, 0), S_OK) << int(c.percent);
        EXPECT_EQ(d.Hmax(), c.hmax) << int(c.percent);
    }
    pipeline.deep = false;
    ASSERT_EQ(d.SetBandwidth(100, 0), S_OK);
    EXPECT_EQ(d.GetPreciseFrameRateMax(), 190u) << "490050000 / (690 x 3728)";
    EXPECT_EQ(d.GetPreciseFrameRateMin(), 490050000u / (690u * 65520u) + 1);

    // With the new image processor the bases are 8193, 2066 and 909.
    d.SetIspVersion(56);
    ASSERT_EQ(d.SetBandwidth(100, 0), S_OK);
    EXPECT_EQ(d.BaseHmax(), 8193u);
    EXPECT_EQ(d.Hmax(), 8194u) << "made even";

    // Re-applying asks the pipeline for the precise rate again.
    pipeline.calls.clear();
    cam.ClearJournal();
    ASSERT_EQ(d.SetBandwidth(50, 1), S_OK);
    EXPECT_EQ(pipeline.calls.front(), "SetPrecise");
    EXPECT_EQ(Journal().back(),
              (Exposure(0, pipeline.exposure, d.Hmax(), pipeline.precise).back()));
}

TEST_F(Model23Test, ExposureShutterFrameLengthAndTheIoUnitsCopy) {
    CModel23& d = Started(0);
    pipeline.precise = 190;
    // 100 µs at HMAX 690: L = (4900.5 - 209) / 690 = 6; VMAX 3737 (the rate's)
    // is kept, SHS = 3731.
    cam.ClearJournal();
    ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
    const M23Steps short100 = Journal();
    EXPECT_EQ(short100, Exposure(0, 100, 690, 190));
    EXPECT_EQ(short100[1], TS(0x0B, (3737 - 6) & 0xFF));
    EXPECT_EQ(short100[4], T(0x0600, 3737));

    // A long exposure stretches the frame: SHS 15, VMAX = L + 15.
    cam.ClearJournal();
    ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
    const M23Steps long2s = Journal();
    const uint32_t lines = static_cast<uint32_t>((2000000 * 49.005 - 209) / 690);
    EXPECT_EQ(long2s[1], TS(0x0B, 15));
    EXPECT_EQ(long2s[3], T(0x0500, (lines + 15) >> 16));
    EXPECT_EQ(long2s[4], T(0x0600, (lines + 15) & 0xFFFF));

    // The I/O unit's exposure in clocks: 10 s fits, 3600 s saturates at
    // 0xFFFFFFFF instead of keeping only its low 32 bits.
    struct Case {
        uint32_t us;
        uint16_t high, low;
    };
    const uint64_t tenSeconds = static_cast<uint64_t>(49.005 * 10000000);
    const Case cases[] = {
        {10000000, static_cast<uint16_t>(tenSeconds >> 16), static_cast<uint16_t>(tenSeconds)},
        {87000000, static_cast<uint16_t>(static_cast<uint64_t>(49.005 * 87000000) >> 16),
         static_cast<uint16_t>(static_cast<uint64_t>(49.005 * 87000000))},
        {88000000, 0xFFFF, 0xFFFF},
        {3600000000u, 0xFFFF, 0xFFFF}};
    for (const Case& c : cases) {
        cam.ClearJournal();
        ASSERT_EQ(d.SetExpoTimeInternal(c.us), S_OK);
        const M23Steps steps = Journal();
        EXPECT_EQ(steps[5], T(0xEC06, c.high)) << c.us;
        EXPECT_EQ(steps[6], T(0xEC10, c.low)) << c.us;
    }
}

TEST_F(Model23Test, GainIsOneBulkWriteOfBothCodeRegisters) {
    CModel23& d = Started(0);
    ASSERT_EQ(d.SetExpoAGainInternal(100), S_OK);
    ASSERT_EQ(d.SetExpoAGainInternal(200), S_OK);
    EXPECT_EQ(Journal(), Join({Bulk({TS(0x09, 0x00), TS(0x0A, 0x00)}),
                               Bulk({TS(0x09, 0x00), TS(0x0A, 0x04)})}));
}

TEST_F(Model23Test, FrameMemoryDepthAndRealTimeMode) {
    CModel23& d = Started(0);
    EXPECT_EQ(d.FrameMemoryDepth(), 24) << "5440 x 3648 + 4096 bytes a frame";
    cam.ClearJournal();
    ASSERT_EQ(d.bSetDdrRealtime(1), S_OK);
    ASSERT_EQ(d.bSetDdrRealtime(0), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0xB600, 0), W(0xB600, 24)}));
    // In real-time mode a window write keeps the frame memory off.
    d.SetRealTimeByte(1);
    cam.ClearJournal();
    ASSERT_EQ(d.SetRoiInternal({0, 0, 1024, 512}), S_OK);
    EXPECT_EQ(Journal()[6], T(0xB600, 0));
    EXPECT_EQ(d.FrameMemoryDepth(), 512000000 / (1024 * 512 + 4096) - 1);
}

TEST_F(Model23Test, AlignRoiStepsAndTheSmallestRegion) {
    CModel23& d = Started(0);
    struct Case {
        DeviceRect in, out;
    };
    const Case cases[] = {
        {{8, 8, 108, 18}, {0, 8, 256, 40}},                    // 100 x 10 grows to 256 x 32
        {{5300, 3640, 5400, 3646}, {5152, 3616, 5408, 3648}},  // near the far edges: grows back
        {{17, 5, 1000, 499}, {16, 4, 1008, 500}},              // steps of 16 and 4
        {{0, 0, 0, 0}, {0, 0, 5440, 3648}},                    // none: the full frame
    };
    for (const Case& c : cases) EXPECT_EQ(d.AlignRoi(c.in), c.out);
    pipeline.resolution = 2;
    EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (DeviceRect{0, 0, 1824, 1216}));
}

// A region: the window of its size at its place, its frame-memory layout,
// then the bandwidth's line length and the exposure again; the camera sends
// frames of the region.
TEST_F(Model23Test, RegionWritesTheWindowAndTheCameraSendsIt) {
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep);
        CModel23& d = Started(1, deep);
        const DeviceRect r = d.AlignRoi({100, 50, 740, 530});
        ASSERT_EQ(d.SetRoiInternal(r), S_OK);
        const auto w = static_cast<uint32_t>(r.Width()), h = static_cast<uint32_t>(r.Height());
        EXPECT_EQ(Journal(),
                  Join({Window(1, w, h, r.left, r.top, deep), Bandwidth(1, w, h, deep),
                        Exposure(1, pipeline.exposure, HmaxAt(1, deep), pipeline.precise)}));
        EXPECT_EQ(d.WindowWidth(), w);
        EXPECT_TRUE(ReadsExactFrame(0, 0, &r));
        Unplug();
    }
}

TEST_F(Model23Test, HeaterCoolerAndFan) {
    CModel23& d = Started(0);
    struct HeatCase {
        uint16_t level;
        M23Steps steps;
    };
    const HeatCase heat[] = {{0, {W(0x4D00, 0)}},
                             {1, {W(0x4E00, 350), W(0x4D00, 1)}},
                             {2, {W(0x4E00, 250), W(0x4D00, 1)}},
                             {3, {W(0x4E00, 150), W(0x4D00, 1)}},
                             {4, {W(0x4E00, 0), W(0x4D00, 1)}},
                             {9, {W(0x4E00, 350), W(0x4D00, 1)}}};
    for (const HeatCase& c : heat) {
        cam.ClearJournal();
        EXPECT_GE(d.bSetHeat(c.level), 0);
        EXPECT_EQ(Journal(), c.steps) << c.level;
    }

    cam.ClearJournal();
    ASSERT_GE(d.bSetTec(1), 0);
    EXPECT_TRUE(d.CoolerPowered());
    ASSERT_GE(d.bSetTec(0), 0);
    EXPECT_FALSE(d.CoolerPowered());
    ASSERT_GE(d.bSetTecTarget(-100), 0);
    EXPECT_EQ(Journal(),
              (M23Steps{W(0x4200, 0), W(0x4900, 0), W(0x4400, 0), W(0x4800, 48), W(0x4200, 1),
                        W(0x4200, 0), W(0x4500, 0), W(0x4300, static_cast<uint16_t>(-100))}));

    ASSERT_GE(d.bSetTec(1), 0);
    cam.ClearJournal();
    ASSERT_GE(d.bSetFan(3), 0);
    ASSERT_GE(d.bSetFan(0), 0);
    EXPECT_FALSE(d.CoolerPowered());
    EXPECT_EQ(Journal(), (M23Steps{W(0x4900, 0), W(0x4200, 0), W(0x4A00, 0), W(0x4500, 0)}));
}

// The temperature is tenths of a degree; at or below absolute zero (the
// converter's "no reading" 0x8000 among them) it is no temperature.
TEST_F(Model23Test, TemperatureAboveAbsoluteZeroWokenWithoutCoolerPower) {
    CModel23& d = Open();
    struct Case {
        int16_t raw;
        HRESULT result;
    };
    const Case cases[] = {
        {215, S_OK}, {-1, S_OK}, {-2729, S_OK}, {-2730, E_FAIL}, {-32768, E_FAIL}};
    for (const Case& c : cases) {
        cam.Access([&](usbsim::CameraCore&) { sim->SetTemperature(c.raw); });
        int16_t tenths = 12345;
        EXPECT_EQ(d.bGetTemperature(&tenths), c.result) << c.raw;
        EXPECT_EQ(tenths, c.result == S_OK ? c.raw : 12345) << c.raw;
    }
    cam.Access([&](usbsim::CameraCore&) { sim->SetTemperature(215); });
    cam.ClearJournal();
    int16_t tenths = 0;
    EXPECT_EQ(d.bGetTemperature(&tenths), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0x4000, 0), W(0x4000, 0), R(0x4000)}));
    ASSERT_GE(d.bSetTec(1), 0);
    cam.ClearJournal();
    EXPECT_EQ(d.bGetTemperature(&tenths), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{R(0x4000)}));
    EXPECT_EQ(d.bGetTemperature(nullptr), E_POINTER);
}

// Every frame carries the camera's sequence number and timestamp in its
// 68-byte trailer.
TEST_F(Model23Test, FramesCarryTheCamerasSequenceAndTimestamp) {
    CModel23& d = Started(2);
    uint32_t lastSeq = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ReadsExactFrame(1824, 1216));
        EXPECT_EQ(record.extraBytes, 68u);
        EXPECT_TRUE(record.info.flag & VANDRELCAM_FRAMEINFO_FLAG_SEQ);
        EXPECT_TRUE(record.info.flag & VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP);
        if (i) {
            EXPECT_GT(record.info.seq, lastSeq);
        }
        lastSeq = record.info.seq;
    }
    EXPECT_EQ(d.FrameReadOf(100, 50, nullptr).frameBytes, 100u * 50 + 68);
}

}  // namespace
}  // namespace vandrel::test::m23
