// Model23 opened by its identifier through the C interface on its simulated
// camera: the camera object of the model's factory with a real pipeline
// streams frames of its resolution and of a region set while it streams, a
// still of the full resolution and back, and keeps streaming through
// exposure, gain, speed (bandwidth) and depth changes. In software trigger
// mode it sends the frames it is triggered for. Its four I/O lines answer
// IoControl, and what IoControl keeps comes back at the next first open.
#include "camera_road.h"
#include "model23_fixture.h"
#include "settings/implcfg.h"
#include "support/temp_dir.h"

namespace vandrel::test {
namespace {

struct CameraCase {
    bool usb2;
    unsigned video;  // the video resolution; stills are taken at 0
    Region region;   // set while streaming; need not be aligned
};

class Model23Camera : public CameraRoad {
  protected:
    usbsim::PlugSpec Spec(bool usb2) {
        const modelids::ModelIdentity& identity = modelids::Identity(modelids::kModel23);
        usbsim::PlugSpec spec;
        spec.address = 34;
        spec.productId = usb2 ? identity.usb2[0] : identity.usb3[0];
        spec.speed = usb2 ? LIBUSB_SPEED_HIGH : LIBUSB_SPEED_SUPER;
        sim = std::make_shared<usbsim::Model23Profile>();
        spec.profile = sim;
        return spec;
    }
    void OpenAndStream(bool usb2, unsigned video) { CameraRoad::OpenAndStream(Spec(usb2), video); }
    // Plugs a fresh camera and opens it with the settings file, not streaming.
    void OpenWithSettings() {
        const usbsim::PlugSpec spec = Spec(false);
        cam = usbsim::Plug(spec);
        handle = Vandrelcam_Open((IdOf(spec) + ";ini=" + dir.File("m23.ini")).c_str());
        ASSERT_NE(handle, nullptr);
        camera = static_cast<BaseImpl*>(CameraOf(handle));
    }
    uint32_t StreamFrameLength() const {
        uint32_t length = 0;
        cam.Access([&](usbsim::CameraCore&) {
            if (auto stream = sim->CurrentStream()) length = stream->FrameLength();
        });
        return length;
    }
    uint16_t Register(uint16_t reg) const {
        uint16_t value = 0;
        cam.Access([&](usbsim::CameraCore& core) { value = core.ControlRegister(reg); });
        return value;
    }
    bool FrameWithin(uint32_t ms) {
        OrvixcamFrameInfoV3 frame{};
        return Vandrelcam_WaitImageV3(handle, ms, image.data(), 0, 24, 0, &frame) == S_OK;
    }

    std::shared_ptr<usbsim::Model23Profile> sim;
    TempDir dir;
};

class Model23CameraRoad : public Model23Camera, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(Model23CameraRoad, StreamsRegionsStillsAndSettingChanges) {
    const CameraCase& c = GetParam();
    OpenAndStream(c.usb2, c.video);
    ASSERT_EQ(camera->Device()->OpenResult(), S_OK);
    const OrvixcamResolution video = info->res[c.video];
    EXPECT_EQ(NextFrame(), std::make_pair(video.width, video.height));
    EXPECT_EQ(StreamFrameLength(), video.width * video.height + 68);

    // A region while streaming: the camera reads the aligned window.
    const Region& r = c.region;
    ASSERT_EQ(Vandrelcam_put_Roi(handle, r.x, r.y, r.width, r.height), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    const DeviceRect window = camera->Device()->TransferRect();
    EXPECT_EQ(StreamFrameLength(), uint32_t(window.Width() * window.Height()) + 68);
    EXPECT_GE(window.Width(), 256);
    EXPECT_GE(window.Height(), 32);
    EXPECT_EQ(window.left % 16, 0);
    EXPECT_EQ(window.top % 4, 0);

    const auto still = c.video == 0 ? std::make_pair(r.width, r.height)
                                    : std::make_pair(info->res[0].width, info->res[0].height);
    EXPECT_EQ(Still(0), still);
    EXPECT_TRUE(FramesBecome(r.width, r.height)) << "the region again after the still";

    // Exposure, gain and speed while streaming reach the camera; the speed is
    // a bandwidth share: level 0 of 9 is 10 %, ten times the line length.
    cam.ClearJournal();
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 40000), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoAGain(handle, 200), S_OK);
    ASSERT_EQ(Vandrelcam_put_Speed(handle, 0), S_OK);
    EXPECT_TRUE(WroteSensor(0x0600)) << "exposure (VMAX)";
    EXPECT_TRUE(WroteSensor(0x1000, 0x0900) && WroteSensor(0x1000, 0x0A04)) << "gain";
    static constexpr uint16_t kBase[3] = {690, 270, 220};
    EXPECT_TRUE(WroteSensor(0x0700, kBase[c.video] * 10)) << "speed";
    EXPECT_TRUE(FramesBecome(r.width, r.height));

    const uint32_t before = StreamFrameLength() - 68;
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_BITDEPTH, 1), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    EXPECT_EQ(StreamFrameLength(), 2 * before + 68);

    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, Model23CameraRoad,
                         ::testing::Values(CameraCase{false, 0, {10, 10, 100, 100}},
                                           CameraCase{true, 1, {100, 50, 640, 480}},
                                           CameraCase{false, 2, {0, 0, 320, 240}}),
                         [](const ::testing::TestParamInfo<CameraCase>& info) {
                             return std::string(info.param.usb2 ? "Usb2" : "Usb3") + "_Res" +
                                    std::to_string(info.param.video);
                         });

TEST_F(Model23Camera, SoftwareTriggerSendsTheTriggeredFrames) {
    OpenAndStream(false, 2);
    EXPECT_EQ(NextFrame(), std::make_pair(1824u, 1216u));
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TRIGGER, 1), S_OK);
    while (FrameWithin(300)) {
    }
    EXPECT_FALSE(FrameWithin(300)) << "no frame without a trigger";
    ASSERT_EQ(Vandrelcam_Trigger(handle, 1), S_OK);
    EXPECT_TRUE(FrameWithin(5000)) << "the triggered frame";
    EXPECT_FALSE(FrameWithin(300)) << "one frame for one trigger";
    ASSERT_EQ(Vandrelcam_Trigger(handle, 2), S_OK);
    EXPECT_TRUE(FrameWithin(5000));
    EXPECT_TRUE(FrameWithin(5000));

    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TRIGGER, 0), S_OK);
    EXPECT_TRUE(FramesBecome(1824, 1216));
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
}

// The row gives Model23 its four I/O lines, so IoControl reaches the unit:
// checked against the type table, carried out, kept in the settings and
// restored at the next first open.
TEST_F(Model23Camera, IoControlReachesTheLinesAndWhatItKeepsIsRestored) {
    OpenWithSettings();
    ASSERT_NE(camera->ModelInfo(), nullptr);
    EXPECT_EQ(camera->ModelInfo()->ioctrol, 4u);

    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 16, 100, nullptr), S_OK);
    EXPECT_EQ(Register(0xEC18), 4900) << "100 µs in ticks";
    int out = 0;
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 15, 0, &out), S_OK);
    EXPECT_EQ(out, 100);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 2, 12, 20000, nullptr), S_OK);
    EXPECT_EQ(Register(0xEC0D), 20000);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 3, 18, 7, nullptr), S_OK) << "kept under line 0";
    EXPECT_EQ(Register(0xEC03), 7);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 12, 20001, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 4, 4, 1, nullptr), E_INVALIDARG) << "lines 0 to 3";
    EXPECT_EQ(Vandrelcam_IoControl(handle, 1, 4, 1, nullptr), S_FALSE) << "line 1 is an output";
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 3, 0, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 47, 0, &out), E_NOTIMPL);

    // The trigger source needs a trigger mode; software trigger takes 5 only.
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 14, 5, nullptr), E_INVALIDARG);
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TRIGGER, 1), S_OK);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 14, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_IoControl(handle, 0, 14, 5, nullptr), S_OK);
    EXPECT_EQ(Register(0xEC01), 5);
    // The settings reach their file when the stream stops.
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(handle, &HostEvents::Callback, &events), S_OK);
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    Close();
    const std::string stored = ReadWholeFile(dir.File("m23.ini"));
    EXPECT_NE(stored.find("Io0x16=100"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Io2x12=20000"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Io0x18=7"), std::string::npos) << stored;

    // A fresh camera gets the kept values at the first open, also those after
    // the command the unit lacks (6).
    usbsim::Reset();
    OpenWithSettings();
    EXPECT_EQ(Register(0xEC0D), 20000);
    EXPECT_EQ(Register(0xEC03), 7);
}

}  // namespace
}  // namespace vandrel::test
