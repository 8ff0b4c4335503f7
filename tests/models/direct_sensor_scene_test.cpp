// The directly attached family B models and Model25, Model26 on cameras that
// show the scene: the exposure, gain and speed the driver writes reach the
// simulated sensor (twice the exposure or twice the gain, twice the mean
// level below saturation; the same exposure at the slowest speed, the same
// level), and a region shows the part of the picture that the whole frame
// shows at the region's place.
#include <vector>

#include "direct_sensor_fixture.h"
#include "scene_measure.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct SceneCase {
    Model model;
    bool second;
    int resolution;
    uint32_t exposureUs;  // well below full scale
    DeviceRect region;    // aligned; all zero: the model has no sensor window
};

std::string Describe(const SceneCase& c) {
    return std::string(modelids::Identity(c.model).designation) + (c.second ? "II" : "");
}

class DirectSensorScene : public DirectSensorTest, public ::testing::WithParamInterface<SceneCase> {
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
    void Expose(uint32_t us) {
        pipeline.exposure = us;
        ASSERT_EQ(driver->Device().SetExpoTimeInternal(us), S_OK);
    }
};

TEST_P(DirectSensorScene, ExposureGainSpeedAndRegionReachThePicture) {
    const SceneCase& c = GetParam();
    SensorDriver& d = OpenSensor(c.model, c.second);
    cam.Access([&](usbsim::CameraCore&) { sensor->ShowScene(); });
    pipeline.exposure = c.exposureUs;
    ASSERT_EQ(d.Start(c.resolution), S_OK);
    ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);

    const double dim = MeanLevel(Frame());
    EXPECT_GT(dim, 10.0) << "a picture, not darkness";
    Expose(2 * c.exposureUs);
    const std::vector<uint8_t> full = Frame();
    EXPECT_NEAR(MeanLevel(full) / dim, 2.0, 0.1) << "twice the exposure";
    Expose(c.exposureUs);
    ASSERT_EQ(d.Device().SetExpoAGainInternal(200), S_OK);
    EXPECT_NEAR(MeanLevel(Frame()) / dim, 2.0, 0.1) << "twice the gain";
    ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);

    // The slowest speed: another line length or clock, the same exposure.
    if (d.OwnSetSpeed(0, true) == E_NOTIMPL) {
        ASSERT_GE(pipeline.SetSpeed(0, true), 0);
    } else {
        ASSERT_GE(d.Device().bWriteRoi(d.Device().TransferRect()), 0);
    }
    EXPECT_NEAR(MeanLevel(Frame()) / dim, 1.0, 0.1) << "the same exposure at speed 0";

    if (c.region.IsZero()) return;
    pipeline.exposure = 2 * c.exposureUs;
    d.Device().SetTransferRect(c.region);
    ASSERT_GE(d.Device().bWriteRoi(c.region), 0);
    const std::vector<uint8_t> region = Frame(&c.region);
    const uint32_t width = row->info.res[c.resolution].width;
    const double here = RegionDifference(full, width, region, c.region, 0);
    const double beside = RegionDifference(full, width, region, c.region, 8);
    EXPECT_LT(here, 0.6 * beside) << "the region's part of the picture: " << here << " vs "
                                  << beside << " eight columns off";
}

INSTANTIATE_TEST_SUITE_P(
    Models, DirectSensorScene,
    ::testing::Values(SceneCase{Model::kModel10, false, 2, 3200, {304, 200, 624, 264}},
                      SceneCase{Model::kModel11, false, 2, 3200, {}},
                      SceneCase{Model::kModel12, false, 2, 150000, {}},
                      SceneCase{Model::kModel15, false, 2, 35000, {304, 200, 624, 264}},
                      SceneCase{Model::kModel17, false, 2, 47000, {300, 200, 624, 264}},
                      SceneCase{Model::kModel18, false, 1, 640, {}},
                      SceneCase{Model::kModel19, false, 2, 22000, {}},
                      SceneCase{Model::kModel20, false, 1, 5000, {}},
                      SceneCase{Model::kModel25, false, 0, 3200, {}},
                      SceneCase{Model::kModel26, false, 2, 42500, {}},
                      SceneCase{Model::kModel26, true, 2, 42500, {}}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return Describe(info.param); });

}  // namespace
}  // namespace vandrel::test
