// Each directly attached family B model, Model25 and both Model26 variants
// opened by their identifier through the C interface, on their simulated
// camera: the camera object of the model's factory with a real pipeline
// streams frames of its resolution, of a region set while it streams (the
// sensor's window where the model has one, else cut from whole frames), a
// still of the full resolution and back, and keeps streaming through
// exposure, gain, speed and bin/skip changes that reach the sensor.
#include "camera_road.h"
#include "direct_sensor_fixture.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct CameraCase {
    Model model;
    bool second;          // Model26's second variant
    unsigned video;       // the video resolution; stills are taken at 0
    Region region;        // set while streaming; need not be aligned
    SensorStep exposure;  // a write of the 40 ms exposure (any value: 0xFFFF)
    SensorStep gain;      // the write of the 200 % gain
    SensorStep speed;     // what speed level 0 writes or sends
    SensorStep binned;    // what the switch to binning writes (none: kind 0)
};

std::string Describe(const CameraCase& c) {
    return std::string(modelids::Identity(c.model).designation) + (c.second ? "II" : "");
}

constexpr uint16_t kAny = 0xFFFF;
constexpr SensorStep kNone{0};

SensorStep W(uint16_t reg, uint16_t value = kAny) {
    return {SensorStep::kWrite, reg, value};
}

class DirectSensorCamera : public CameraRoad, public ::testing::WithParamInterface<CameraCase> {
  protected:
    void OpenAndStream(Model model, bool second, unsigned video) {
        usbsim::PlugSpec spec;
        spec.address = 32;
        spec.productId = modelids::Identity(model).usb2[0];
        sensor = std::make_shared<usbsim::DirectSensorProfile>(model, second);
        spec.profile = sensor;
        CameraRoad::OpenAndStream(spec, video);
    }
    // The step stands in the camera's journal (a write of any value for kAny).
    bool Journalled(const SensorStep& step) const {
        for (const SensorStep& s : SensorJournal(cam))
            if (s.kind == step.kind && s.a == step.a && (step.b == kAny || s.b == step.b))
                return true;
        return false;
    }
    uint32_t StreamFrameLength() const {
        uint32_t length = 0;
        cam.Access([&](usbsim::CameraCore&) {
            if (auto stream = sensor->CurrentStream()) length = stream->FrameLength();
        });
        return length;
    }

    std::shared_ptr<usbsim::DirectSensorProfile> sensor;
};

TEST_P(DirectSensorCamera, StreamsRegionsStillsAndSettingChanges) {
    const CameraCase& c = GetParam();
    OpenAndStream(c.model, c.second, c.video);
    ASSERT_EQ(camera->Device()->OpenResult(), S_OK);
    const OrvixcamResolution video = info->res[c.video];
    EXPECT_EQ(NextFrame(), std::make_pair(video.width, video.height));
    EXPECT_EQ(StreamFrameLength(), video.width * video.height);

    // A region while streaming: models with a sensor window read just the
    // (aligned) region, the others keep reading whole frames; the host gets
    // the region either way.
    const Region& r = c.region;
    ASSERT_EQ(Vandrelcam_put_Roi(handle, r.x, r.y, r.width, r.height), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    const DeviceRect sensorRect = camera->Device()->TransferRect();
    if (info->flag & MF_HW_ROI) {
        EXPECT_EQ(StreamFrameLength(),
                  static_cast<uint32_t>(sensorRect.Width() * sensorRect.Height()));
        EXPECT_GE(sensorRect.Width(), static_cast<int32_t>(r.width));
    } else {
        EXPECT_TRUE(sensorRect.IsZero());
        EXPECT_EQ(StreamFrameLength(), video.width * video.height) << "whole frames";
    }

    // A still of the full resolution, and back to the region; at the video
    // resolution (Model25, which has no other) the still is the stream's
    // next frame, of the region.
    const auto still = c.video == 0 ? std::make_pair(r.width, r.height)
                                    : std::make_pair(info->res[0].width, info->res[0].height);
    EXPECT_EQ(Still(0), still);
    EXPECT_TRUE(FramesBecome(r.width, r.height)) << "the region again after the still";

    // Exposure, gain and speed while streaming reach the sensor; frames go on.
    cam.ClearJournal();
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 40000), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoAGain(handle, 200), S_OK);
    ASSERT_EQ(Vandrelcam_put_Speed(handle, 0), S_OK);
    EXPECT_TRUE(Journalled(c.exposure)) << "exposure " << c.exposure;
    EXPECT_TRUE(Journalled(c.gain)) << "gain " << c.gain;
    // Where the speed follows the window, it reaches the sensor with the
    // next frame's window write.
    EXPECT_TRUE(WaitUntil([&] { return Journalled(c.speed); })) << "speed " << c.speed;
    EXPECT_TRUE(FramesBecome(r.width, r.height));

    // Bin/skip, where the model has it (skipping from the start).
    if (info->flag & MF_BINSKIP) {
        cam.ClearJournal();
        ASSERT_EQ(Vandrelcam_put_Mode(handle, 0), S_OK);
        EXPECT_TRUE(WaitUntil([&] { return Journalled(c.binned); })) << "binned " << c.binned;
        EXPECT_TRUE(FramesBecome(r.width, r.height));
    }

    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Models, DirectSensorCamera,
    ::testing::Values(
        CameraCase{Model::kModel10, false, 2, {100, 50, 400, 300}, W(0x3012), W(0x3056, 0x10E9), W(0x300C, 2 * 400 + 2500), W(0x3040, 0x05C7)},
        CameraCase{Model::kModel11, false, 1, {202, 100, 640, 480}, W(0x3012), W(0x3056, 0x10E9), W(0x300C, 2 * 640 + 5000), W(0x3040, 0x04C3)},
        CameraCase{Model::kModel12, false, 2, {96, 96, 512, 256}, W(0x3012), W(0x3056, 0x2069), W(0x300C, 2 * 512 + 6000), W(0x3040, 0x05C7)},
        CameraCase{Model::kModel15, false, 1, {98, 64, 400, 300}, W(0x09), W(0x2B, 0x118), W(0x11, 0x1801), W(0x22, 0x11)},
        CameraCase{Model::kModel17, false, 2, {58, 40, 300, 200}, W(0x09), W(0x2B, 0x11E), W(0x0A, 0x8002), kNone},
        CameraCase{Model::kModel18, false, 1, {100, 100, 320, 240}, W(0x09), W(0x2B, 0x11E), W(0x0A, 0x8002), kNone},
        CameraCase{Model::kModel19, false, 1, {64, 64, 256, 128}, W(0x09), W(0x2B, 88), {SensorStep::kRequest, 0x0A, 1}, kNone},
        CameraCase{Model::kModel20, false, 1, {0, 0, 640, 480}, W(0x3E01), W(0x3E09, 32), W(0x320C, 6000 >> 8), kNone},
        CameraCase{Model::kModel25, false, 0, {100, 100, 512, 512}, W(0x09), W(0x35, 0x54), W(0x05, 1472), kNone},
        CameraCase{Model::kModel26, false, 2, {0, 0, 512, 400}, W(0x3012), W(0x3056, 0x2069), W(0x0306, 80), W(0x3040, 0x0DC7)},
        CameraCase{Model::kModel26, true, 1, {300, 200, 640, 480}, W(0x3012), W(0x3056, 0x2069), W(0x300C, 4200), W(0x300C, 8400)}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return Describe(info.param); });
// clang-format on

}  // namespace
}  // namespace vandrel::test
