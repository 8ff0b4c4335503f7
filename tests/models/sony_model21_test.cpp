// Model21's device operations on its simulated camera: the FPGA version
// word read at open steers the frame trailer and its stamps, the window
// values, the start extras and the sharpening; the open reads the image
// processor's version; the bit-depth switch re-applies the line period.
#include "sony_expected.h"

namespace vandrel::test {
namespace {

struct FpgaCase {
    uint16_t fpga;
    uint32_t trailer;
    bool stamps;        // sequence and timestamp in the trailer
    double ticksPerUs;  // of the timestamp counter
    bool newWindow;
    bool stampsOn;      // 0xEE00 <- 1 at start
    bool sharpenSetUp;  // 0xBE00 <- 14 at start
    bool hasSharpening;
};

// clang-format off
const FpgaCase kFpgaCases[] = {
    {512, 52, false, 0, false, false, false, false},
    {513, 60, true, 85.092, false, true, false, false},
    {515, 60, true, 85.092, false, true, false, false},
    {516, 60, true, 85.092, true, true, false, false},
    {1279, 60, true, 85.092, true, true, false, false},
    {1280, 60, true, 98.18, true, true, false, false},
    {1535, 60, true, 98.18, true, true, false, false},
    {1536, 60, true, 98.18, true, true, true, true},
    {4095, 60, true, 98.18, true, true, true, true},
    {4096, 52, false, 0, false, false, false, true},
    {0x8001, 52, false, 0, false, false, false, true},  // negative as a signed word
};
// clang-format on

class Model21Fpga : public SonyTest, public ::testing::WithParamInterface<FpgaCase> {};

TEST_P(Model21Fpga, VersionSteersTrailerStampsWindowExtrasAndSharpening) {
    const FpgaCase& c = GetParam();
    CModel21& d = OpenModel21(c.fpga);
    EXPECT_EQ(d.FpgaVersion(), c.fpga);
    uint16_t version = 0;
    EXPECT_EQ(d.GetFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, c.fpga);
    EXPECT_EQ(d.TrailerBytes(), c.trailer);
    EXPECT_EQ(d.HasHwSharpening(), c.hasSharpening);

    ASSERT_EQ(d.StartCamera(0), S_OK);
    const SonySteps journal = SonyJournal(cam);
    EXPECT_GE(FindSteps(journal, Model21Mode(0, c.newWindow)), 0) << "window values";
    EXPECT_EQ(FindSteps(journal, {W(0xEE00, 1)}) >= 0, c.stampsOn);
    EXPECT_EQ(FindSteps(journal, {W(0xBE00, 14)}) >= 0, c.sharpenSetUp);

    ASSERT_EQ(d.bStartStream(), S_OK);
    record.info.flag = 0;
    ASSERT_TRUE(ReadsExactFrame(d, 5440, 3648));
    EXPECT_EQ(record.extraBytes, c.trailer);
    const uint32_t flags = VANDRELCAM_FRAMEINFO_FLAG_SEQ | VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
    if (!c.stamps) {
        EXPECT_EQ(record.info.flag & flags, 0u);
        return;
    }
    EXPECT_EQ(record.info.flag & flags, flags);
    // The trailer's last 12 bytes: the u64 counter, then the u32 sequence number.
    const uint8_t* end = frame.data() + frame.size();
    uint64_t counter = 0;
    uint32_t sequence = 0;
    for (int i = 7; i >= 0; --i) counter = (counter << 8) | end[-12 + i];
    for (int i = 3; i >= 0; --i) sequence = (sequence << 8) | end[-4 + i];
    EXPECT_EQ(record.info.seq, sequence);
    EXPECT_GT(sequence, 0u);
    EXPECT_EQ(record.info.timestamp, static_cast<uint64_t>(counter / c.ticksPerUs));
}

INSTANTIATE_TEST_SUITE_P(Versions, Model21Fpga, ::testing::ValuesIn(kFpgaCases),
                         [](const ::testing::TestParamInfo<FpgaCase>& info) {
                             return "Fpga" + std::to_string(info.param.fpga);
                         });

TEST_F(SonyTest, Model21OpenReadsTheImageProcessorVersion) {
    for (uint8_t isp : {60, 55}) {
        m21.reset();
        usbsim::Reset();
        CModel21& d = OpenModel21(1600, isp);
        EXPECT_EQ(d.IspVersion(), isp);
        EXPECT_EQ(d.IsNewIsp(), isp > 55);
    }
}

TEST_F(SonyTest, Model21SharpeningSendsAThirdOfTheStrengthToBothRegisters) {
    CModel21& d = OpenModel21(1600);
    EXPECT_EQ(d.SetSharpening(500, 3, 10), S_OK);
    EXPECT_EQ(d.SetSharpening(2, 0, 0), S_OK);
    EXPECT_EQ(SonyJournal(cam),
              (SonySteps{W(0xBC00, 166), W(0xBD00, 166), W(0xBC00, 0), W(0xBD00, 0)}));
}

TEST_F(SonyTest, Model21BitDepthReappliesTheLinePeriod) {
    CModel21& d = OpenModel21(1600);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    pipeline.speed = 0;
    pipeline.deep = true;
    cam.ClearJournal();
    d.SetBitDepthInternal(1);
    // Old processor, deep pixels at level 0: 2960; (480000 - 209) / 2960 = 162 lines.
    EXPECT_EQ(SonyJournal(cam), Join({{W(0x0200, 1)}, SpeedAndExposure(2960, 3728 - 162, 3728)}));
    EXPECT_EQ(d.FrameReadOf(5440, 3648, nullptr).frameBytes, 5440u * 3648 * 2 + 60);
    ASSERT_EQ(d.bStartStream(), S_OK);
    EXPECT_TRUE(ReadsExactFrame(d, 5440, 3648));
}

// Model21 with its line-period write at hand, so an exposure can be taken
// at any line period.
class Model21Probe : public CModel21 {
  public:
    using CModel21::CModel21;
    using SonyDevice::WriteLinePeriod;
};

TEST_F(SonyTest, Model21ExposureAtEachResolution) {
    PlugSony(modelids::kModel21, false);
    std::unique_ptr<Model21Probe> probe;
    Model21Probe& d = Build(probe);
    pipeline.running = true;
    struct Case {
        uint8_t res;
        uint32_t us;
        int32_t period;
        uint32_t shs, vmax;
    };
    const Case cases[] = {
        {0, 100, 1000, 3724, 3728},    // (4800 - 209) / 1000 = 4 lines
        {0, 77000, 1000, 33, 3728},    // 3695 lines
        {0, 2, 1000, 3724, 3728},      // below the offset: the shortest
        {1, 50, 1000, 3709, 3713},     // 2 lines: the fixed pair
        {2, 150, 1000, 3736, 3744},    // 7 lines: the fixed pair
        {2, 1000000, 740, 15, 64879},  // 64864 lines stretch the frame
    };
    for (const Case& c : cases) {
        pipeline.resolution = c.res;
        d.SetSpeedInternal(3);
        ASSERT_EQ(d.LinePeriod(), 740);
        cam.ClearJournal();
        ASSERT_GE(d.WriteLinePeriod(c.period), 0);
        ASSERT_GE(d.SetExpoTimeInternal(c.us), 0);
        const SonySteps journal = SonyJournal(cam);
        EXPECT_EQ(journal, SpeedAndExposure(static_cast<uint16_t>(c.period), c.shs, c.vmax))
            << "res " << int(c.res) << ", " << c.us << " us";
    }
}

}  // namespace
}  // namespace vandrel::test
