// The automatic exposure end to end on the simulated bus: a camera whose
// sensor shows the built-in photograph, lit by the exposure time and gain the
// library writes (reaching the picture two frames late), opened and streamed
// through the C interface with its default settings (automatic exposure on,
// target 120). The loop must post event 13 within a bounded number of frames,
// and the sensor's setting must then give the target on the rectangle.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/camera/pl_base_owner.h"
#include "api/models/model_catalog.h"
#include "models/model_fixture.h"
#include "sim/usb/frame_stream.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct StreamEvents {
    std::mutex mutex;
    std::condition_variable changed;
    int images = 0;
    int firstStableAt = -1;  // images before the first event 13
    int stable = 0;
    int gaveUp = 0;
    static void Callback(unsigned code, void* context) {
        auto* e = static_cast<StreamEvents*>(context);
        std::lock_guard<std::mutex> lock(e->mutex);
        if (code == VANDRELCAM_EVENT_IMAGE) ++e->images;
        if (code == VANDRELCAM_EVENT_AUTOEXPO_CONV) {
            if (e->firstStableAt < 0) e->firstStableAt = e->images;
            ++e->stable;
        }
        if (code == VANDRELCAM_EVENT_AUTOEXPO_CONVFAIL) ++e->gaveUp;
        e->changed.notify_all();
    }
};

// Pulls every image as it comes (a pull-mode stream waits for its host)
// until `enough` holds or 20 s have passed; false on the time-out.
template <class Enough>
bool PullUntil(HVandrelcam h, StreamEvents& e, Enough enough) {
    std::vector<uint8_t> image(size_t{640} * 480 * 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int pulled = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(e.mutex);
            if (enough()) return true;
            if (!e.changed.wait_until(lock, deadline,
                                      [&] { return e.images > pulled || enough(); }))
                return false;
            if (enough()) return true;
        }
        OrvixcamFrameInfoV2 info{};
        while (Vandrelcam_PullImageV2(h, image.data(), 24, &info) == S_OK) ++pulled;
    }
}

class AeSimCamera : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
};

TEST_F(AeSimCamera, ReachesTheTargetThroughTheCInterface) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel09, true);
    profile->ShowScene();
    HVandrelcam h = Vandrelcam_Open(IdOf(spec).c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_put_eSize(h, 1), S_OK);  // 640 x 480
    auto* camera = dynamic_cast<BaseImpl*>(CameraOf(h));
    ASSERT_NE(camera, nullptr);
    auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
    ASSERT_NE(owner, nullptr);
    PlBase& base = owner->Base();

    ASSERT_NE(base.Live(), nullptr);
    const uint32_t startTime = base.Live()->settings.expoTime;
    StreamEvents events;
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &StreamEvents::Callback, &events), S_OK);
    const PlPipeline* p = base.Live();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->settings.aeEnable, 0u) << "automatic exposure is on by default";
    // Within the threshold, and still so three settle intervals later.
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.firstStableAt >= 0; }))
        << "no event 13 after " << events.images << " images";
    const int settled = events.images;
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.images >= settled + 9; }));
    std::shared_ptr<usbsim::FrameStream> stream;
    double exposure = 0;
    cam.Access([&](usbsim::CameraCore& core) {
        stream = profile->CurrentStream();
        exposure = profile->SceneExposure(core);
    });
    ASSERT_EQ(Vandrelcam_Stop(h), S_OK);
    // The default exposure shows the rectangle at about 56: a few settle
    // intervals of three frames each.
    EXPECT_LE(events.firstStableAt, 30) << "images before the loop settled";
    EXPECT_GE(events.stable, 3) << "event 13 on every evaluated frame in band";
    EXPECT_EQ(events.gaveUp, 0);
    EXPECT_NE(base.appliedTime, startTime) << "the loop moved the exposure";

    // What the sensor now shows on the exposure rectangle, from the scene
    // itself (noiseless): the target, within the threshold and the noise.
    ASSERT_TRUE(stream && stream->Scene());
    const usbsim::SceneFrames& scene = *stream->Scene();
    const usbsim::SceneGeometry& g = scene.Geometry();
    ASSERT_EQ(g.width, 640u);
    const int32_t* rect = p->aeRect;
    double sum = 0;
    for (int32_t y = rect[1]; y < rect[3]; ++y)
        for (int32_t x = rect[0]; x < rect[2]; ++x)
            sum += scene.Level(static_cast<size_t>(g.height - 1 - y) * g.width + x, exposure);
    const double mean = sum / ((rect[2] - rect[0]) * (rect[3] - rect[1]));
    EXPECT_NEAR(mean, 120.0, 7.0) << "exposure " << exposure;
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace vandrel::test
