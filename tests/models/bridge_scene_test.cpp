// The bridge models on cameras that show the scene: the exposure and gain the
// driver writes reach the simulated sensor (twice the exposure or twice the
// gain, twice the mean level below saturation), and a region shows the part
// of the picture that the whole frame shows at the region's place.
#include <vector>

#include "bridge_fixture.h"
#include "scene_measure.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct SceneCase {
    Model model;
    bool usb2;
    int resolution;
    DeviceRect region;  // aligned
};

class BridgeScene : public BridgeTest, public ::testing::WithParamInterface<SceneCase> {
  protected:
    // A frame once the last settings have reached the sensor (the simulated
    // sensors take them two frames late).
    std::vector<uint8_t> Frame(const DeviceRect* region = nullptr) {
        const auto w = static_cast<int32_t>(row->info.res[GetParam().resolution].width);
        const auto h = static_cast<int32_t>(row->info.res[GetParam().resolution].height);
        std::vector<uint8_t> frame(driver->Shape(w, h, region).frameBytes);
        RunFlag running{1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(driver->Read(frame.data(), w, h, region, &running), kFrameComplete);
        return frame;
    }
};

TEST_P(BridgeScene, ExposureGainAndRegionReachThePicture) {
    const SceneCase& c = GetParam();
    BridgeDriver& d = OpenBridge(c.model, c.usb2);
    cam.Access([&](usbsim::CameraCore&) { bridge->ShowScene(); });
    pipeline.exposure = 35000;
    ASSERT_EQ(d.Start(c.resolution), S_OK);
    ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);

    const double dim = MeanLevel(Frame());
    EXPECT_GT(dim, 10.0) << "a picture, not darkness";
    ASSERT_EQ(d.Device().SetExpoTimeInternal(70000), S_OK);
    const std::vector<uint8_t> full = Frame();
    EXPECT_NEAR(MeanLevel(full) / dim, 2.0, 0.1) << "twice the exposure";
    ASSERT_EQ(d.Device().SetExpoTimeInternal(35000), S_OK);
    ASSERT_EQ(d.Device().SetExpoAGainInternal(200), S_OK);
    EXPECT_NEAR(MeanLevel(Frame()) / dim, 2.0, 0.1) << "twice the gain";

    ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);
    pipeline.exposure = 70000;
    ASSERT_EQ(d.Device().SetRoiInternal(c.region), S_OK);
    const std::vector<uint8_t> region = Frame(&c.region);
    const uint32_t width = row->info.res[c.resolution].width;
    const double here = RegionDifference(full, width, region, c.region, 0);
    const double beside = RegionDifference(full, width, region, c.region, 8);
    EXPECT_LT(here, 0.6 * beside) << "the region's part of the picture: " << here << " vs "
                                  << beside << " eight columns off";
}

INSTANTIATE_TEST_SUITE_P(
    Models, BridgeScene,
    ::testing::Values(SceneCase{Model::kModel03, false, 2, {304, 200, 624, 264}},
                      SceneCase{Model::kModel13, true, 2, {304, 200, 624, 264}},
                      SceneCase{Model::kModel14, true, 2, {96, 96, 416, 160}},
                      SceneCase{Model::kModel07, false, 2, {256, 200, 576, 264}},
                      SceneCase{Model::kModel16, true, 1, {512, 400, 832, 464}}),
    [](const ::testing::TestParamInfo<SceneCase>& info) {
        return std::string(modelids::Identity(info.param.model).designation);
    });

}  // namespace
}  // namespace vandrel::test
