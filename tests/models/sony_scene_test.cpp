// The Sony-sensor models on cameras that show the scene: the exposure window
// and gain code the driver writes reach the simulated sensor (twice the
// exposure or twice the gain, twice the mean level below saturation), and
// Model22's window shows the part of the picture that the whole frame shows
// at the region's place.
#include "scene_measure.h"
#include "sony_fixture.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct SceneCase {
    Model model;
    int resolution;
    DeviceRect region;  // aligned; all zero: none
};

class SonyScene : public SonyTest, public ::testing::WithParamInterface<SceneCase> {
  protected:
    // The pixels of a frame once the last settings have reached the sensor
    // (the simulated sensors take them two frames late).
    template <class M>
    std::vector<uint8_t> Pixels(M& device, const DeviceRect* region = nullptr) {
        const auto w = static_cast<int32_t>(row->info.res[GetParam().resolution].width);
        const auto h = static_cast<int32_t>(row->info.res[GetParam().resolution].height);
        std::vector<uint8_t> data(device.FrameReadOf(w, h, region).frameBytes);
        FrontBuffer frame;
        frame.data = data.data();
        frame.pixelFormat = kFormatRaw8;
        RunFlag running{1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(device.ReadFrameRecord(frame, w, h, region, &running), kFrameComplete);
        const int64_t pixels =
            region ? int64_t{region->Width()} * region->Height() : int64_t{w} * h;
        data.resize(static_cast<size_t>(pixels));
        return data;
    }

    template <class M>
    void ExposureGainAndRegionReachThePicture(M& device) {
        const SceneCase& c = GetParam();
        cam.Access([&](usbsim::CameraCore&) { sony->ShowScene(); });
        pipeline.exposure = 5000;
        ASSERT_EQ(device.StartCamera(c.resolution), S_OK);
        ASSERT_EQ(device.SetExpoAGainInternal(100), S_OK);
        ASSERT_EQ(device.bStartStream(), S_OK);

        const double dim = MeanLevel(Pixels(device));
        EXPECT_GT(dim, 10.0) << "a picture, not darkness";
        ASSERT_GE(device.SetExpoTimeInternal(10000), 0);
        const std::vector<uint8_t> full = Pixels(device);
        EXPECT_NEAR(MeanLevel(full) / dim, 2.0, 0.1) << "twice the exposure";
        ASSERT_GE(device.SetExpoTimeInternal(5000), 0);
        ASSERT_GE(device.SetExpoAGainInternal(200), 0);
        EXPECT_NEAR(MeanLevel(Pixels(device)) / dim, 2.0, 0.1) << "twice the gain";
        if (c.region.IsZero()) return;

        ASSERT_GE(device.SetExpoAGainInternal(100), 0);
        pipeline.exposure = 10000;
        ASSERT_GE(device.SetRoiInternal(c.region), 0);
        const std::vector<uint8_t> region = Pixels(device, &c.region);
        const uint32_t width = row->info.res[c.resolution].width;
        const double here = RegionDifference(full, width, region, c.region, 0);
        const double beside = RegionDifference(full, width, region, c.region, 8);
        EXPECT_LT(here, 0.6 * beside) << "the region's part of the picture: " << here << " vs "
                                      << beside << " eight columns off";
    }
};

TEST_P(SonyScene, ExposureGainAndRegionReachThePicture) {
    if (GetParam().model == Model::kModel22)
        ExposureGainAndRegionReachThePicture(OpenModel22());
    else
        ExposureGainAndRegionReachThePicture(OpenModel21(1600));
}

INSTANTIATE_TEST_SUITE_P(Models, SonyScene,
                         ::testing::Values(SceneCase{Model::kModel22, 3, {96, 600, 416, 664}},
                                           SceneCase{Model::kModel22, 1, {1280, 1700, 1600, 1764}},
                                           SceneCase{Model::kModel21, 2, {}}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             return std::string(modelids::Identity(info.param.model).designation) +
                                    "_Res" + std::to_string(info.param.resolution);
                         });

}  // namespace
}  // namespace vandrel::test
