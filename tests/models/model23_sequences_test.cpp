// Model23's start, still switch, stop and trigger sequences on its simulated
// camera: the journal of each resolution and depth equals the sequences
// written out in model23_expected.h, and the camera then streams frames of
// the length the driver reads.
#include "model23_expected.h"

namespace vandrel::test::m23 {
namespace {

struct StartCase {
    int res;
    bool deep;
};

class Model23Start : public Model23Test, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Model23Start, JournalEqualsTheSequencesAndTheCameraStreamsTheReadLength) {
    const StartCase& c = GetParam();
    pipeline.deep = c.deep;
    CModel23& d = Open();
    ASSERT_EQ(d.StartCamera(c.res), S_OK);
    EXPECT_EQ(Journal(), Start(c.res, c.deep, pipeline.exposure, pipeline.gain, pipeline.precise));
    const Mode& m = ModeOf(c.res);
    EXPECT_EQ(d.Hmax(), HmaxAt(c.res, c.deep));
    EXPECT_EQ(d.MinVmax(), m.minVmax);
    ASSERT_EQ(d.bStartStream(), S_OK);
    EXPECT_EQ(StreamFrameLength(), m.width * m.height * (c.deep ? 2 : 1) + 68);
    EXPECT_TRUE(ReadsExactFrame(static_cast<int32_t>(m.width), static_cast<int32_t>(m.height)));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Model23Start,
                         ::testing::Values(StartCase{0, false}, StartCase{0, true},
                                           StartCase{1, false}, StartCase{1, true},
                                           StartCase{2, false}, StartCase{2, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return "Res" + std::to_string(info.param.res) +
                                    (info.param.deep ? "Deep" : "Byte");
                         });

// In trigger mode the start also switches the FPGA to triggered frames and
// selects the unit's trigger source.
TEST_F(Model23Test, AStartInTriggerModeSwitchesToTriggeredFrames) {
    CModel23& d = Open();
    d.SetTriggerMode(1);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const M23Steps tail = Join({{W(0x0100, 0xFFFF)},
                                IspSetup(),
                                {W(0xEE00, 1)},
                                {W(0x0100, 0)},
                                DdrFlush(),
                                {W(0xEC00, 1), W(0xEC01, 5)},
                                DdrFlush()});
    const M23Steps all = Journal();
    ASSERT_GE(all.size(), tail.size());
    EXPECT_EQ(M23Steps(all.end() - static_cast<long>(tail.size()), all.end()), tail);
}

// The still switch stops the stream, puts the sensor in standby, sets up the
// still's mode and releases the sensor again.
TEST_F(Model23Test, StillSwitchReprogrammesTheModeWithTheSensorInStandby) {
    CModel23& d = Started(1);
    d.StillCapture(0, 1, 0);
    const M23Steps expected =
        Join({{W(0x0100, 0), S(0x00, 0x03)},
              ModeSetUp(0, false, pipeline.exposure, pipeline.gain, pipeline.precise),
              {S(0x00, 0x02), S(0x00, 0x00), S(0x01, 0x11), W(0x0100, 0xFFFF)}});
    // The gain is sent twice: with the mode's exposure and on its own.
    M23Steps withGain = expected;
    const M23Steps gain = Gain(pipeline.gain);
    withGain.insert(withGain.end() - 4, gain.begin(), gain.end());
    EXPECT_EQ(Journal(), withGain);
    EXPECT_EQ(pipeline.resolution, 0);
    EXPECT_TRUE(ReadsExactFrame(5440, 3648));
}

TEST_F(Model23Test, StopEndsTheStream) {
    CModel23& d = Started(0);
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0x0100, 0)}));
    EXPECT_EQ(StreamFrameLength(), 0u);
}

// Trigger modes: video mode streams again and re-applies the exposure,
// software mode selects source 5, external mode writes the sync mark.
TEST_F(Model23Test, TriggerModeSwitchesPauseTheStreamAroundTheChange) {
    CModel23& d = Started(2);
    d.SetTriggerMode(1);
    d.ApplyTriggerMode(0);
    EXPECT_EQ(
        Journal(),
        Join({{Z(1), W(0x0100, 0)}, DdrFlush(), {W(0xEC00, 1), W(0xEC01, 5)}, DdrFlush(), {Z(0)}}));
    EXPECT_EQ(d.TriggerSource(), CIoUsb::kSoftwareTriggerSource);

    cam.ClearJournal();
    d.SetTriggerMode(2);
    d.SetSyncMark(true);
    d.ApplyTriggerMode(0);
    EXPECT_EQ(
        Journal(),
        Join({{Z(1), W(0x0100, 0)}, DdrFlush(), {W(0xEC00, 1), W(0xEC29, 1)}, DdrFlush(), {Z(0)}}));

    cam.ClearJournal();
    d.SetTriggerMode(0);
    d.ApplyTriggerMode(0);
    EXPECT_EQ(Journal(), Join({{Z(1)},
                               DdrFlush(),
                               {W(0x0100, 0xFFFF), W(0xEC00, 0), W(0xEC29, 0), W(0xEC50, 0)},
                               Exposure(2, pipeline.exposure, HmaxAt(2, false), pipeline.precise),
                               Gain(pipeline.gain),
                               DdrFlush(),
                               {Z(0)}}));
}

// Triggered frames: n frames set the unit's frame count and, with the
// software source, send one pulse; the camera sends that many frames.
TEST_F(Model23Test, ASoftwareTriggerSendsItsFrameCountAndOnePulse) {
    CModel23& d = Started(2);
    d.SetTriggerMode(1);
    d.ApplyTriggerMode(0);
    cam.ClearJournal();
    EXPECT_EQ(d.TriggerInternal(3), S_OK);
    EXPECT_EQ(Journal(), Join({{W(0xEC03, 3)}, Bulk({T(0xEC0A, 0), T(0xEC0A, 1), T(0xEC0A, 0)})}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReadsExactFrame(1824, 1216)) << i;

    // Another source without the sync mark: the count only, no pulse.
    d.SetTriggerSource(2);
    cam.ClearJournal();
    EXPECT_EQ(d.TriggerInternal(1), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC03, 1)}));

    // 0 restarts the triggered frames, 0xFFFF streams.
    cam.ClearJournal();
    EXPECT_EQ(d.TriggerInternal(0), S_OK);
    EXPECT_EQ(Journal(), Join({{Z(1)},
                               DdrFlush(),
                               {W(0x0100, 0xFFFF), W(0xEC00, 0), W(0x0100, 0)},
                               DdrFlush(),
                               {W(0xEC00, 1)},
                               DdrFlush(),
                               {Z(0)}}));
    cam.ClearJournal();
    EXPECT_EQ(d.TriggerInternal(0xFFFF), S_OK);
    EXPECT_EQ(Journal(), Join({DdrFlush(), {W(0x0100, 0xFFFF), W(0xEC00, 0)}}));
}

}  // namespace
}  // namespace vandrel::test::m23
