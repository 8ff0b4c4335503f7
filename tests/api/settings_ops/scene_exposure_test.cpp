// The exposure time set through the C interface reaches the sensor: on a
// simulated camera that shows a photograph lit by the exposure written to
// it, doubling the time doubles the mean level of the raw frames below
// saturation.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "api/loaded_library.h"
#include "api/settings_ops/settings_ops_fixture.h"

namespace vandrel::test {
namespace {

class SceneExposure : public SettingsOpsTest {
  protected:
    static constexpr unsigned kW = 640, kH = 480;

    // The mean raw level once the exposure `us` has reached the sensor: the
    // frames already queued are dropped, and the simulated sensor takes a
    // new setting two frames late.
    double MeanAt(unsigned us) {
        EXPECT_EQ(Vandrelcam_put_ExpoTime(h, us), S_OK);
        EXPECT_GE(Vandrelcam_Flush(h), 0);
        std::vector<uint8_t> frame(kW * kH);
        OrvixcamFrameInfoV3 info{};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Vandrelcam_WaitImageV3(h, 3000, frame.data(), 0, 8, 0, &info), S_OK);
        EXPECT_EQ(info.width, kW);
        return std::accumulate(frame.begin(), frame.end(), 0.0) / frame.size();
    }
};

TEST_F(SceneExposure, DoublingTheExposureTimeDoublesTheMeanRawLevel) {
    profile->ShowScene();
    Open({}, "ae=false");
    ASSERT_EQ(Vandrelcam_put_eSize(h, 1), S_OK);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoAGain(h, 100), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(h, 0), S_OK);
    unsigned def = 0;
    ASSERT_EQ(Vandrelcam_get_ExpTimeRange(h, nullptr, nullptr, &def), S_OK);
    const unsigned half = def / 2;
    const double dim = MeanAt(half);
    const double bright = MeanAt(2 * half);
    EXPECT_GT(dim, 10.0) << "a picture, not darkness";
    EXPECT_NEAR(bright / dim, 2.0, 0.1) << dim << " -> " << bright;
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

}  // namespace
}  // namespace vandrel::test
