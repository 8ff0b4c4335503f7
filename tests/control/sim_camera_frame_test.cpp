// End to end on the simulated bus: a colour camera opened and streamed
// through the C interface; the frame pulled from it equals the simulated
// camera's raw frame run offline through the same stages (linear table,
// demosaic, strip stages, sharpening, defects, output) on the camera's own
// pipeline.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/camera/pl_base_owner.h"
#include "api/models/model_catalog.h"
#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "isp/frame_pitch.h"
#include "models/model_fixture.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_stages.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct ImageEvents {
    std::mutex mutex;
    std::condition_variable changed;
    int images = 0;
    static void Callback(unsigned code, void* context) {
        auto* e = static_cast<ImageEvents*>(context);
        if (code != VANDRELCAM_EVENT_IMAGE) return;
        std::lock_guard<std::mutex> lock(e->mutex);
        ++e->images;
        e->changed.notify_all();
    }
    bool WaitForImage() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return images > 0; });
    }
};

// The stages of an 8-bit colour frame, one after another on this thread
// (black and white balance are neutral on this camera).
std::vector<uint8_t> Offline(PlPipeline& p, std::vector<uint8_t> raw) {
    const FrameGeometry g = FrameGeometryOf(p, nullptr, 1);
    if (LinearTableOn<uint8_t>(p)) ApplyLinearTable<uint8_t>(p, raw.data(), size_t{640} * 480);
    std::vector<uint8_t> out(BytePitch(static_cast<size_t>(g.width), p.channels) * g.height);
    PlWorkFrame whole = WholeFrame(p, out.data(), g, p.settings.monochrome != 0, true);
    RunDemosaic(p, whole, raw.data(), p.OrderCode(), p.settings.VideoDemosaic);
    RunStripStages(p, whole);
    RunUnsharpMask(p, whole);
    RunDynamicDefect(p, whole);
    OutputByte(p, g, out.data(), whole.mono);
    return out;
}

class SimCameraFrame : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
};

TEST_F(SimCameraFrame, PulledColourFrameIsTheRawPatternThroughTheStages) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel06, false);
    HVandrelcam h = Vandrelcam_Open(IdOf(spec).c_str());
    ASSERT_NE(h, nullptr);
    auto* camera = dynamic_cast<BaseImpl*>(CameraOf(h));
    ASSERT_NE(camera, nullptr);
    auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
    ASSERT_NE(owner, nullptr);
    PlBase& base = owner->Base();
    ASSERT_FALSE(base.model->IsMono());
    // The export of the resolution choice is not there yet: its operation.
    ASSERT_EQ(camera->SelectResolution(2), S_OK);  // 640 x 480

    ImageEvents events;
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &ImageEvents::Callback, &events), S_OK);
    std::shared_ptr<usbsim::FrameStream> stream;
    ASSERT_TRUE(events.WaitForImage());
    cam.Access([&](usbsim::CameraCore&) { stream = profile->CurrentStream(); });
    ASSERT_TRUE(stream);
    OrvixcamFrameInfoV2 info{};
    std::vector<uint8_t> pulled(BytePitch(640, 3) * 480);
    ASSERT_EQ(Vandrelcam_PullImageV2(h, pulled.data(), 24, &info), S_OK);
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    ASSERT_EQ(Vandrelcam_Stop(h), S_OK);

    // The simulated camera's frames differ by one key per frame: the pulled
    // one is the raw pattern of one of them through the stages.
    PlPipeline* p = base.Live();
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->sixteenBit);
    ASSERT_GE(stream->FrameLength(), size_t{640} * 480);
    int match = -1;
    {
        PlFrameScope scope(base);
        for (uint32_t f = 0; f < 256 && match < 0; ++f)
            if (Offline(*p, stream->Pattern().Image(f)) == pulled) match = static_cast<int>(f);
    }
    EXPECT_GE(match, 0) << "the pulled frame is no simulated frame through the stages";
    EXPECT_NE(std::count(pulled.begin(), pulled.end(), pulled[0]),
              static_cast<long>(pulled.size()));
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace vandrel::test
