// The automatic exposure end to end on the simulated bus: a camera whose
// sensor shows the built-in photograph, lit by the exposure time and gain the
// library writes (reaching the picture two frames late), opened, set and
// streamed through the C interface (target 120, the camera's default policy
// and light): from the default exposure and from an over-exposed start, in
// continuous and once mode. The loop must post event 13 within a bounded
// number of frames, and the sensor's setting must then give the target on
// the exposure rectangle.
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

// The mean the sensor now shows on the exposure rectangle, from the scene
// itself (noiseless).
double RectangleLevel(const usbsim::SceneFrames& scene, const int32_t rect[4], double exposure) {
    const usbsim::SceneGeometry& g = scene.Geometry();
    double sum = 0;
    for (int32_t y = rect[1]; y < rect[3]; ++y)
        for (int32_t x = rect[0]; x < rect[2]; ++x)
            sum += scene.Level(static_cast<size_t>(y) * g.width + x, exposure);
    return sum / ((rect[2] - rect[0]) * (rect[3] - rect[1]));
}

TEST_F(AeSimCamera, ReachesTheTargetThroughTheCInterface) {
    struct Case {
        const char* name;
        int mode;            // VANDRELCAM automatic exposure: 1 continuous, 2 once
        unsigned startTime;  // µs, 0: the camera's default (the rectangle at about 56)
        unsigned short startGain;
        int maxImages;  // images before the first event 13
    };
    const Case cases[] = {
        {"continuous from the default exposure", 1, 0, 0, 30},
        {"continuous from an over-exposed start", 1, 1000000, 300, 45},
        {"once from the default exposure", 2, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const usbsim::PlugSpec spec = PlugModel(Model::kModel09, true);
        profile->ShowScene();
        HVandrelcam h = Vandrelcam_Open(IdOf(spec).c_str());
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(Vandrelcam_put_eSize(h, 1), S_OK);  // 640 x 480
        if (c.startTime) {
            ASSERT_EQ(Vandrelcam_put_ExpoTime(h, c.startTime), S_OK);
        }
        if (c.startGain) {
            ASSERT_EQ(Vandrelcam_put_ExpoAGain(h, c.startGain), S_OK);
        }
        ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(h, c.mode), S_OK);
        unsigned startTime = 0;
        ASSERT_EQ(Vandrelcam_get_ExpoTime(h, &startTime), S_OK);

        StreamEvents events;
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &StreamEvents::Callback, &events), S_OK);
        ASSERT_TRUE(PullUntil(h, events, [&] { return events.firstStableAt >= 0; }))
            << "no event 13 after " << events.images << " images";
        // Three settle intervals later: still in band (continuous), or off (once).
        const int settled = events.images;
        ASSERT_TRUE(PullUntil(h, events, [&] { return events.images >= settled + 9; }));
        std::shared_ptr<usbsim::FrameStream> stream;
        double exposure = 0;
        cam.Access([&](usbsim::CameraCore& core) {
            stream = profile->CurrentStream();
            exposure = profile->SceneExposure(core);
        });
        int mode = -1;
        unsigned time = 0;
        ASSERT_EQ(Vandrelcam_get_AutoExpoEnable(h, &mode), S_OK);
        ASSERT_EQ(Vandrelcam_get_ExpoTime(h, &time), S_OK);
        ASSERT_EQ(Vandrelcam_Stop(h), S_OK);

        EXPECT_LE(events.firstStableAt, c.maxImages) << "images before the loop settled";
        EXPECT_EQ(events.gaveUp, 0);
        EXPECT_NE(time, startTime) << "the loop moved the exposure";
        if (c.mode == 2) {
            EXPECT_EQ(events.stable, 1) << "a one-shot run reports once";
            EXPECT_EQ(mode, 0) << "and switches itself off";
        } else {
            EXPECT_GE(events.stable, 3) << "event 13 on every evaluated frame in band";
            EXPECT_EQ(mode, 1);
        }
        // The target, within the threshold and the noise.
        ASSERT_TRUE(stream && stream->Scene());
        auto* camera = dynamic_cast<BaseImpl*>(CameraOf(h));
        auto* owner = camera ? dynamic_cast<PlBaseOwner*>(camera->Pipeline()) : nullptr;
        ASSERT_NE(owner, nullptr);
        const PlPipeline* p = owner->Base().Live();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(RectangleLevel(*stream->Scene(), p->aeRect, exposure), 120.0, 7.0)
            << "exposure " << exposure;
        Vandrelcam_Close(h);
        usbsim::Reset();
    }
}

}  // namespace
}  // namespace vandrel::test
