// The stop, still-switch and bin/skip sequences of the directly attached
// family B models and Model25, Model26, as the camera's journal records
// them; the sensor waits at start, which give up; a start whose window write
// fails fails.
#include "direct_sensor_expected.h"
#include "usb/usb_result.h"

namespace vandrel::test {
namespace {

using modelids::Model;

TEST_F(DirectSensorTest, StopSequences) {
    struct Case {
        Model model;
        SensorSteps expected;
    };
    const Case cases[] = {
        {Model::kModel10, WriteSteps({0x0103, 0x0100})},
        {Model::kModel12, WriteSteps({0x0103, 0x0100})},
        {Model::kModel15, WriteSteps({0x0D, 1, 0x0D, 0})},
        {Model::kModel17, WriteSteps({0x0D, 1})},
        {Model::kModel18, WriteSteps({0x0D, 1})},
        {Model::kModel19, WriteSteps({0xF0, 0, 0x0D, 1})},
        {Model::kModel20, WriteSteps({0x0103, 1})},
        {Model::kModel25, WriteSteps({0x00, 3})},
        {Model::kModel26, WriteSteps({0x0103, 0x0100})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        SensorDriver& d = OpenSensor(c.model);
        d.Stop();
        EXPECT_EQ(SensorJournal(cam), c.expected);
        Unplug();
    }
}

// The still switch from the video resolution to the still's and back, in
// full where the model writes a window of its own; the camera then streams
// frames of each resolution in turn.
struct StillCase {
    const char* name;
    Model model;
    bool second;
    int video;
    SensorSteps on;   // what the switch to the full resolution writes
    SensorSteps off;  // and the way back
};

std::vector<StillCase> StillCases() {
    return {
        // The still's fixed line and frame length; back, only the restart
        // (the video window follows as the pending region).
        {"Model10", Model::kModel10, false, 2,
         Join({WriteSteps({0x0104, 0x0100, 0x0344, 232,    0x0348, 3495, 0x0346, 158, 0x034A, 2605,
                           0x3040, 0x0041, 0x3016, 0x0121, 0x0400, 0,    0x0404, 16,  0x034C, 3264,
                           0x034E, 2448,   0x300C, 12528,  0x300A, 2891, 0x0104, 0}),
               WriteSteps({0x3012, 77, 0x301A, 0x10DE})}),
         WriteSteps({0x301A, 0x10DE})},
        {"Model11", Model::kModel11, false, 1,
         Join({WriteSteps({0x0104, 0x0100, 0x0344, 120,    0x0348, 3607, 0x0346, 74, 0x034A, 2689,
                           0x3040, 0x0041, 0x3016, 0x0121, 0x0400, 0,    0x0404, 16, 0x034C, 3488,
                           0x034E, 2616,   0x300C, 12976,  0x300A, 2891, 0x0104, 0}),
               WriteSteps({0x3012, 74, 0x301A, 0x10DE})}),
         WriteSteps({0x301A, 0x10DE})},
        // The full window, speed 0 and the exposure at its clock, the restart;
        // back, the video window and speed.
        {"Model15", Model::kModel15, false, 2,
         WriteSteps({0x01, 54, 0x02, 16,   0x03, 1943, 0x04, 2591, 0x22, 0,
                     0x23, 0,  0x05, 468,  0x06, 48,   0x10, 0x51, 0x11, 0x1801,
                     0x12, 11, 0x10, 0x53, 0x08, 0,    0x09, 68,   0x0B, 1}),
         WriteSteps({0x01, 66,   0x02, 32,   0x03, 1919, 0x04, 2559, 0x22, 0x33,
                     0x23, 0x33, 0x05, 1680, 0x06, 48,   0x10, 0x51, 0x11, 0x1001,
                     0x12, 3,    0x10, 0x53, 0x08, 0,    0x09, 120,  0x0B, 1})},
        {"Model17",
         Model::kModel17,
         false,
         2,
         WriteSteps({0x01, 0x14, 0x02,   0x20, 0x03, 0x5FF, 0x04, 0x7FF, 0x22, 0,    0x23,
                     0,    0x0A, 0x8002, 0x05, 899,  0x06,  100,  0x09,  36,   0x0B, 1}),
         {}},
        {"Model18", Model::kModel18, false, 1,
         WriteSteps({0x05,  381,  0x06,  100,  0x0A,  0x8002, 0x09, 51,   0x01, 0xBC, 0x02,
                     0x100, 0x03, 0x4AF, 0x04, 0x63F, 0x22,   0,    0x23, 0,    0x0B, 1}),
         WriteSteps({0x05,  105,  0x06,  100,  0x0A,  0x8000, 0x09, 300,  0x01, 0xBC, 0x02,
                     0x100, 0x03, 0x4AF, 0x04, 0x63F, 0x22,   0x11, 0x23, 0x11, 0x0B, 1})},
        // Model19 and Model20 read the window they are told: the still's
        // resolution is told, and the video's after it.
        {"Model19", Model::kModel19, false, 2, WriteSteps({0x20, 0, 0x05, 388}),
         WriteSteps({0x20, 48, 0x05, 1348})},
        {"Model20", Model::kModel20, false, 1,
         WriteSteps({0x3208, 5, 0x3209, 0, 0x320A, 3, 0x320B, 0xC0, 0x3210, 0, 0x3211, 3, 0x3212, 0,
                     0x3213, 3}),
         WriteSteps({0x3208, 5, 0x3209, 0, 0x320A, 2, 0x320B, 0xD0, 0x3210, 0, 0x3211, 3, 0x3212, 0,
                     0x3213, 3})},
        {"Model26", Model::kModel26, false, 2,
         WriteSteps({0x0100, 0,    0x0306, 80,     0x300C, 13000,  0x0100, 0x0100, 0x3012, 46,
                     0x0100, 0,    0x0104, 0x0100, 0x0344, 288,    0x0348, 4383,   0x0346, 32,
                     0x034A, 3319, 0x3040, 0x0041, 0x3016, 0x0111, 0x0400, 0,      0x0404, 16,
                     0x034C, 4096, 0x034E, 3288,   0x300A, 3434,   0x0104, 0,      0x0100, 0x0100}),
         WriteSteps({0x0100, 0,      0x0306, 128, 0x300C, 2800,   0x0100, 0x0100,
                     0x3012, 342,    0x0100, 0,   0x0104, 0x0100, 0x0344, 288,
                     0x0348, 4377,   0x0346, 32,  0x034A, 3313,   0x3040, 0x0DC7,
                     0x3016, 0x0212, 0x0400, 0,   0x0404, 16,     0x034C, 1024,
                     0x034E, 822,    0x300A, 980, 0x0104, 0,      0x0100, 0x0100})},
    };
}

class DirectSensorStill : public DirectSensorTest,
                          public ::testing::WithParamInterface<StillCase> {};

TEST_P(DirectSensorStill, SwitchesToTheStillResolutionAndBack) {
    const StillCase& c = GetParam();
    SensorDriver& d = OpenSensor(c.model, c.second);
    pipeline.exposure = 10000;
    ASSERT_EQ(d.Start(c.video), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    ASSERT_TRUE(ReadsExactFrame(c.video));

    cam.ClearJournal();
    d.Still(0, 1);
    EXPECT_EQ(pipeline.resolution, 0);
    EXPECT_EQ(pipeline.speed, row->info.maxspeed) << "the video speed stays the pipeline's";
    EXPECT_EQ(WrittenSince(), c.on);
    EXPECT_TRUE(ReadsExactFrame(0)) << "a still frame of the full resolution";

    cam.ClearJournal();
    d.Still(c.video, 0);
    EXPECT_EQ(pipeline.resolution, c.video);
    EXPECT_EQ(WrittenSince(), c.off);
    if (d.Device().PendingRegion()) {
        // The grab thread writes the pending video window before its next frame.
        ASSERT_GE(d.Device().bWriteRoi(d.Device().TransferRect()), 0);
    }
    EXPECT_TRUE(ReadsExactFrame(c.video)) << "video frames again";
    d.Stop();
}

INSTANTIATE_TEST_SUITE_P(Models, DirectSensorStill, ::testing::ValuesIn(StillCases()),
                         [](const ::testing::TestParamInfo<StillCase>& info) {
                             return std::string(info.param.name);
                         });

// Bin/skip below full resolution while streaming: Model10, 11, 12 mark the
// window for the next write; Model15 writes the readout at once; Model26
// stops, rewrites its window and speed and restarts.
struct BinSkipCase {
    const char* name;
    Model model;
    bool second;
    bool pending;
    SensorSteps expected;
};

TEST_F(DirectSensorTest, BinSkipSwitches) {
    const BinSkipCase cases[] = {
        {"Model11", Model::kModel11, false, true, {}},
        {"Model15", Model::kModel15, false, false,
         WriteSteps({0x22, 0x01, 0x23, 0x01, 0x05, 640, 0x08, 0, 0x09, 188})},
        {"Model26", Model::kModel26, false, false,
         WriteSteps({0x0100, 0,      0x0100, 0,      0x0104, 0x0100, 0x0344, 288,    0x0348,
                     4381,   0x0346, 32,     0x034A, 3317,   0x3040, 0x00C3, 0x3016, 0x0111,
                     0x0400, 0,      0x0404, 16,     0x034C, 2048,   0x034E, 1644,   0x300A,
                     1800,   0x0104, 0,      0x0100, 0,      0x0306, 128,    0x300C, 5300,
                     0x0100, 0x0100, 0x3012, 181,    0x0100, 0x0100, 0x3012, 181})},
        {"Model26II", Model::kModel26, true, false,
         Join({WriteSteps({0x0100, 0,      0x0100, 0,      0x0104, 0x0100, 0x0344, 286,    0x0348,
                           4383,   0x0346, 32,     0x034A, 3317,   0x3040, 0x02C3, 0x0400, 0,
                           0x0404, 16,     0x034C, 2052,   0x034E, 1644,   0x300A, 1800,   0x0104,
                           0,      0x300C, 2400,   0x3012, 150,    0x0100, 0x0100, 0x3012, 150})})},
    };
    for (const BinSkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        SensorDriver& d = OpenSensor(c.model, c.second);
        ASSERT_EQ(d.Start(1), S_OK);
        ASSERT_EQ(d.Device().bStartStream(), S_OK);
        ASSERT_TRUE(ReadsExactFrame(1));
        cam.ClearJournal();
        pipeline.calls.clear();
        pipeline.skip = true;
        d.Device().SetBinSkipInternal(1);
        EXPECT_EQ(WrittenSince(), c.expected);
        EXPECT_EQ(d.Device().PendingRegion(), c.pending);
        ASSERT_FALSE(pipeline.calls.empty());
        EXPECT_EQ(pipeline.calls.front(), "ReloadDefectsForRes");
        if (c.pending) {
            ASSERT_GE(d.Device().bWriteRoi(d.Device().TransferRect()), 0);
            EXPECT_TRUE(Contains(SensorJournal(cam), WriteSteps({0x3040, 0x00C3})))
                << "the skip read mode with the window";
        }
        EXPECT_TRUE(ReadsExactFrame(1)) << "the same frame size skipping";
        d.Stop();
        Unplug();
    }
}

// A sensor that never shows itself: the start gives up after 3 s with
// 0x8007001F and writes nothing; with the private flag 0x80000 Model10, 11
// and 12 program whatever sensor they find.
struct WaitCase {
    const char* name;
    Model model;
    bool anySensorFlag;
    HRESULT expected;
};

class DirectSensorWait : public DirectSensorTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(DirectSensorWait, ASilentSensor) {
    const WaitCase& c = GetParam();
    SensorDriver& d = OpenSensor(c.model);
    cam.Access([&](usbsim::CameraCore&) { sensor->SetIdentity(0); });
    if (c.anySensorFlag) g_privateFlags = PrivateFlags() | kFlagIgnoreStoredSettings;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(d.Start(0), c.expected);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin)
                        .count();
    if (c.expected < 0) {
        EXPECT_GE(ms, 3000);
        EXPECT_LT(ms, 4500);
        EXPECT_TRUE(WrittenSince().empty());
    } else {
        EXPECT_EQ(SensorJournal(cam).front(), SensorStep{SensorStep::kIdentity});
        EXPECT_FALSE(WrittenSince().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, DirectSensorWait,
    ::testing::Values(WaitCase{"Model12", Model::kModel12, false, VANDRELCAM_E_GEN_FAILURE},
                      WaitCase{"Model10AnySensor", Model::kModel10, true, S_OK},
                      WaitCase{"Model26", Model::kModel26, false, VANDRELCAM_E_GEN_FAILURE}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// A start whose window write fails returns the failure instead of a camera
// that looks started but was never given its window.
TEST_F(DirectSensorTest, AStartWhoseWindowFailsFails) {
    struct Case {
        Model model;
        int writesBefore;  // the register writes of the start before its window
    };
    for (const Case& c : {Case{Model::kModel10, 14}, Case{Model::kModel17, 9}}) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        SensorDriver& d = OpenSensor(c.model);
        usbsim::ControlFault fault;
        fault.kind = usbsim::ControlFault::kStall;
        fault.request = usbproto::kReqWriteReg;
        fault.skip = c.writesBefore;
        cam.Inject(fault);
        EXPECT_LT(d.Start(0), 0);
        EXPECT_EQ(WrittenSince().size(), static_cast<size_t>(c.writesBefore));
        cam.ClearFaults();
        Unplug();
    }
}

}  // namespace
}  // namespace vandrel::test
