// The family A direct models on cameras that show the scene: the exposure
// and gain the driver writes reach the simulated sensor, so doubling the
// exposure time doubles the mean level of the raw frames below saturation.
#include <numeric>
#include <vector>

#include "family_a_fixture.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct SceneCase {
    Model model;
    bool usb2;
    int resolution;  // the smallest, to keep the frames small
};

class FamilyAScene : public FamilyATest, public ::testing::WithParamInterface<SceneCase> {
  protected:
    // The mean raw level once the exposure `us` has reached the sensor.
    double MeanAt(uint32_t us, int32_t w, int32_t h) {
        pipeline.exposure = us;
        EXPECT_EQ(driver->Device().SetExpoTimeInternal(us), S_OK);
        std::vector<uint8_t> frame(driver->Shape(w, h).frameBytes);
        RunFlag running{1};
        // The simulated sensors take a new exposure two frames late.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(driver->Read(frame.data(), w, h, &running), kFrameComplete);
        const size_t pixels = static_cast<size_t>(w) * h;
        return std::accumulate(frame.begin(), frame.begin() + pixels, 0.0) / pixels;
    }
};

TEST_P(FamilyAScene, DoublingTheExposureDoublesTheMeanLevel) {
    const SceneCase& c = GetParam();
    OpenModel(c.model, c.usb2);
    profile->ShowScene();
    ASSERT_EQ(driver->Start(c.resolution), S_OK);
    ASSERT_EQ(driver->Device().SetExpoAGainInternal(100), S_OK);
    ASSERT_EQ(driver->Device().bStartStream(), S_OK);
    const auto w = static_cast<int32_t>(row->info.res[c.resolution].width);
    const auto h = static_cast<int32_t>(row->info.res[c.resolution].height);
    const uint32_t half = pipeline.defaultExposure / 2;
    const double dim = MeanAt(half, w, h);
    const double bright = MeanAt(2 * half, w, h);
    EXPECT_GT(dim, 10.0) << "a picture, not darkness";
    EXPECT_NEAR(bright / dim, 2.0, 0.1) << dim << " -> " << bright;
    driver->Stop();
    driver->Device().bStopStream();
}

INSTANTIATE_TEST_SUITE_P(
    Models, FamilyAScene,
    ::testing::Values(SceneCase{Model::kModel01, false, 2}, SceneCase{Model::kModel02, false, 2},
                      SceneCase{Model::kModel04, false, 1}, SceneCase{Model::kModel06, false, 2},
                      SceneCase{Model::kModel08, false, 1}, SceneCase{Model::kModel09, true, 1}),
    [](const ::testing::TestParamInfo<SceneCase>& info) {
        return std::string(modelids::Identity(info.param.model).designation);
    });

}  // namespace
}  // namespace vandrel::test
