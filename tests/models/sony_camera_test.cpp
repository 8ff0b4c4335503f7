// The Sony-sensor models opened by their identifier through the C interface,
// on their simulated camera: the camera object of the model's factory with a
// real pipeline streams frames of its resolution, of a region set while it
// streams (Model22's window, Model21's whole frames cut on the host), a still
// of the full resolution and back, and keeps streaming through exposure,
// gain, speed and pixel-depth changes that reach the camera. Model22 in
// trigger mode delivers the frames it is triggered for, long exposures as
// armed single frames; Model21's frames carry the camera's sequence numbers
// and timestamps; Model22 reads its temperature.
#include "camera_road.h"
#include "sony_fixture.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct CameraCase {
    Model model;
    bool usb2;
    unsigned video;          // the video resolution; stills are taken at 0
    Region region;           // set while streaming; need not be aligned
    uint16_t slowestPeriod;  // the line period of speed level 0 there
};

std::string Describe(const CameraCase& c) {
    return std::string(modelids::Identity(c.model).designation) + (c.usb2 ? "Usb2" : "") + "_Res" +
           std::to_string(c.video);
}

class SonyCamera : public CameraRoad {
  protected:
    void OpenAndStream(Model model, bool usb2, unsigned video,
                       const std::function<void(usbsim::SonyFpgaProfile&)>& configure = {}) {
        const modelids::ModelIdentity& identity = modelids::Identity(model);
        usbsim::PlugSpec spec;
        spec.address = 33;
        spec.productId = usb2 ? identity.usb2[0] : identity.usb3[0];
        spec.speed = usb2 ? LIBUSB_SPEED_HIGH : LIBUSB_SPEED_SUPER;
        sony = std::make_shared<usbsim::SonyFpgaProfile>(model);
        if (configure) configure(*sony);
        spec.profile = sony;
        CameraRoad::OpenAndStream(spec, video);
    }
    uint32_t StreamFrameLength() const {
        uint32_t length = 0;
        cam.Access([&](usbsim::CameraCore&) {
            if (auto stream = sony->CurrentStream()) length = stream->FrameLength();
        });
        return length;
    }
    uint32_t Trailer() const {
        uint32_t bytes = 0;
        cam.Access([&](usbsim::CameraCore&) { bytes = sony->TrailerBytes(); });
        return bytes;
    }
    // The next frame within `ms`, with its frame information.
    bool FrameWithin(uint32_t ms, OrvixcamFrameInfoV3* info = nullptr) {
        OrvixcamFrameInfoV3 frame{};
        const bool got = Vandrelcam_WaitImageV3(handle, ms, image.data(), 0, 24, 0, &frame) == S_OK;
        if (info) *info = frame;
        return got;
    }
    bool Armed() const {
        bool armed = false;
        cam.Access([&](usbsim::CameraCore& core) { armed = sony->LongExposureArmed(core); });
        return armed;
    }

    std::shared_ptr<usbsim::SonyFpgaProfile> sony;
};

class SonyCameraRoad : public SonyCamera, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(SonyCameraRoad, StreamsRegionsStillsAndSettingChanges) {
    const CameraCase& c = GetParam();
    OpenAndStream(c.model, c.usb2, c.video);
    ASSERT_EQ(camera->Device()->OpenResult(), S_OK);
    const OrvixcamResolution video = info->res[c.video];
    EXPECT_EQ(NextFrame(), std::make_pair(video.width, video.height));
    EXPECT_EQ(StreamFrameLength(), video.width * video.height + Trailer());

    // A region while streaming: Model22 reads the aligned region, Model21
    // whole frames; the host gets the region either way.
    const Region& r = c.region;
    ASSERT_EQ(Vandrelcam_put_Roi(handle, r.x, r.y, r.width, r.height), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    const DeviceRect window = camera->Device()->TransferRect();
    if (c.model == Model::kModel22) {
        EXPECT_EQ(StreamFrameLength(), uint32_t(window.Width() * window.Height()) + Trailer());
        EXPECT_GE(window.Width(), static_cast<int32_t>(r.width));
        EXPECT_EQ(window.left % 8, 0);
        EXPECT_EQ(window.top % 4, 0);
    } else {
        EXPECT_TRUE(window.IsZero());
        EXPECT_EQ(StreamFrameLength(), video.width * video.height + Trailer()) << "whole frames";
    }

    // A still of the full resolution, and back to the region; at the video
    // resolution the still is the stream's next frame, of the region.
    const auto still = c.video == 0 ? std::make_pair(r.width, r.height)
                                    : std::make_pair(info->res[0].width, info->res[0].height);
    EXPECT_EQ(Still(0), still);
    EXPECT_TRUE(FramesBecome(r.width, r.height)) << "the region again after the still";

    // Exposure, gain and speed while streaming reach the camera; frames go on.
    cam.ClearJournal();
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 40000), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoAGain(handle, 200), S_OK);
    ASSERT_EQ(Vandrelcam_put_Speed(handle, 0), S_OK);
    EXPECT_TRUE(WroteSensor(0x5000)) << "exposure (VMAX)";
    EXPECT_TRUE(WroteSensor(0x1000, 0x0900) && WroteSensor(0x1000, 0x0A04)) << "gain";
    EXPECT_TRUE(WroteSensor(0x8000, c.slowestPeriod)) << "speed";
    EXPECT_TRUE(FramesBecome(r.width, r.height));

    // Pixel data above 8 bits: the camera sends two bytes a pixel.
    const uint32_t before = StreamFrameLength() - Trailer();
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_BITDEPTH, 1), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    EXPECT_EQ(StreamFrameLength(), 2 * before + Trailer());

    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Models, SonyCameraRoad,
    ::testing::Values(
        // Model22 at full resolution: a small region grows to 240 x 240.
        CameraCase{Model::kModel22, false, 0, {10, 10, 100, 100}, 720},
        CameraCase{Model::kModel22, false, 2, {100, 50, 400, 300}, 1600},
        CameraCase{Model::kModel22, true, 1, {1000, 500, 1024, 768}, 5300},
        CameraCase{Model::kModel21, false, 1, {100, 100, 640, 480}, 520},
        CameraCase{Model::kModel21, true, 2, {0, 0, 320, 240}, 400}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return Describe(info.param); });
// clang-format on

// In trigger mode Model22 sends the frames it is triggered for; above 5 s
// the trigger arms a single long exposure, and a shorter one disarms it.
TEST_F(SonyCamera, Model22DeliversTriggeredFramesAndArmsLongExposures) {
    OpenAndStream(Model::kModel22, false, 3);
    EXPECT_EQ(NextFrame(), std::make_pair(1824u, 1216u));
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TRIGGER, 1), S_OK);
    while (FrameWithin(300)) {
    }
    EXPECT_FALSE(FrameWithin(300)) << "no frame without a trigger";

    ASSERT_EQ(Vandrelcam_Trigger(handle, 1), S_OK);
    EXPECT_TRUE(FrameWithin(5000)) << "the triggered frame";
    EXPECT_FALSE(FrameWithin(300)) << "one frame for one trigger";

    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 10000000), S_OK);
    ASSERT_EQ(Vandrelcam_Trigger(handle, 1), S_OK);
    EXPECT_TRUE(Armed());
    EXPECT_TRUE(static_cast<CModel22*>(camera->Device())->LongExposureArmed());
    EXPECT_TRUE(FrameWithin(5000)) << "the long exposure's frame";

    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 1000000), S_OK);
    ASSERT_EQ(Vandrelcam_Trigger(handle, 1), S_OK);
    EXPECT_FALSE(Armed());
    EXPECT_FALSE(static_cast<CModel22*>(camera->Device())->LongExposureArmed());
    EXPECT_TRUE(FrameWithin(5000)) << "a short triggered frame again";

    // Back to video mode: the stream runs again.
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TRIGGER, 0), S_OK);
    EXPECT_TRUE(FramesBecome(1824, 1216));
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

// Model21's camera numbers its frames and stamps them in microseconds.
TEST_F(SonyCamera, Model21FramesCarryTheCamerasSequenceAndTimestamp) {
    OpenAndStream(Model::kModel21, false, 2);
    OrvixcamFrameInfoV3 first{}, second{};
    ASSERT_TRUE(FrameWithin(10000, &first));
    ASSERT_TRUE(FrameWithin(10000, &second));
    const uint32_t flags = VANDRELCAM_FRAMEINFO_FLAG_SEQ | VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
    EXPECT_EQ(first.flag & flags, flags);
    EXPECT_EQ(second.flag & flags, flags);
    EXPECT_GT(second.seq, first.seq);
    EXPECT_GT(second.timestamp, first.timestamp);
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
}

// Model22's temperature, with the cooler's power off and on, and its cooler
// voltage with the range its adapter reports.
TEST_F(SonyCamera, Model22ReadsItsTemperatureAndCoolerVoltage) {
    OpenAndStream(Model::kModel22, false, 3,
                  [](usbsim::SonyFpgaProfile& p) { p.SetTemperature(215); });
    const auto* device = static_cast<CModel22*>(camera->Device());
    int16_t tenths = 0;
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TEC, 0), S_OK);
    EXPECT_FALSE(device->CoolerPowered());
    EXPECT_EQ(Vandrelcam_get_Temperature(handle, &tenths), S_OK);
    EXPECT_EQ(tenths, 215) << "the converter woken first";
    ASSERT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TEC, 1), S_OK);
    EXPECT_TRUE(device->CoolerPowered());
    cam.Access([&](usbsim::CameraCore&) { sony->SetTemperature(-153); });
    EXPECT_EQ(Vandrelcam_get_Temperature(handle, &tenths), S_OK);
    EXPECT_EQ(tenths, -153);

    int value = 0;
    EXPECT_EQ(Vandrelcam_get_Option(handle, VANDRELCAM_OPTION_TEC_VOLTAGE, &value), S_OK);
    EXPECT_EQ(value, 61);
    EXPECT_EQ(Vandrelcam_get_Option(handle, VANDRELCAM_OPTION_TEC_VOLTAGE_RANGE, &value), S_OK);
    EXPECT_EQ(value, 0x003D003D);
    EXPECT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TEC_VOLTAGE_MAX, 70), E_INVALIDARG)
        << "outside the range";
    EXPECT_EQ(Vandrelcam_put_Option(handle, VANDRELCAM_OPTION_TEC_VOLTAGE_MAX, 61), E_NOTIMPL)
        << "a USB camera takes no limit";
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
}

}  // namespace
}  // namespace vandrel::test
