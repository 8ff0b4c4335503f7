// The region of interest and the preview resolution of a streaming camera:
// a new region restarts the stream threads and frames of its size flow, the
// same region leaves the stream alone, and the calls that would restart the
// stream under a stream thread are refused.
#include <atomic>

#include "api/stream_fixture.h"

namespace vandrel::test {
namespace {

// The last delivered video frame's size.
struct SizeLog {
    // Stills and calls without frame information are skipped. The size is stored before the frame
    // is counted and before onFrame runs, so the hook finds the size of its own frame. Width and
    // height are separate atomics, and a reader can catch them between two frames: going from 640
    // x 480 to 320 x 240 it may see 320 x 480, which matches neither size and only makes FramesOf
    // poll again.
    static void Callback(const void*, const OrvixcamFrameInfoV2* info, int still, void* context) {
        auto* log = static_cast<SizeLog*>(context);
        if (still || !info) return;
        log->width = info->width;
        log->height = info->height;
        ++log->frames;
        if (log->onFrame) log->onFrame();
    }
    std::atomic<uint32_t> width{0}, height{0};
    std::atomic<int> frames{0};
    std::function<void()> onFrame;
};

class StreamRegionTest : public StreamTest {
  protected:
    HVandrelcam Handle() { return HandleOf(static_cast<ICam*>(camera)); }

    // Built with frames that carry the camera's region, as the pipeline
    // object hands it on, and started in push mode.
    void StartWithRegions() {
        // The hook is installed between Build() and start() because the stream threads call it
        // without a lock. It asks the device for its region anew for each record, so a region set
        // later shows up in the frames without another hook.
        Build();
        camera->pipeline.fillInfo = [this](FrameRecord& record) {
            const DeviceRect r = camera->Device()->RegionRect();
            record.roi = {r.left, r.top, r.right, r.bottom};
            // A zero rectangle means that no region is set, and the record then says so instead of
            // carrying an empty region.
            record.roiPresent = r.IsZero() ? 0 : 1;
        };
        StreamCallbacks cb;
        cb.v2 = &SizeLog::Callback;
        cb.dataContext = &sizes;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        ASSERT_EQ(camera->start(cb), S_OK);
    }
    // Looks at the last delivered frame only: it returns at once if that frame already has the
    // size, so it does not prove that a new frame came.
    bool FramesOf(uint32_t width, uint32_t height) {
        return WaitFor([&] { return sizes.width == width && sizes.height == height; });
    }

    SizeLog sizes;
};

TEST_F(StreamRegionTest, ANewRegionRestartsTheStreamAndFramesOfItsSizeFlow) {
    StartWithRegions();
    ASSERT_TRUE(FramesOf(640, 480));
    const int startsBefore = camera->startCameraCalls.load();

    ASSERT_EQ(Vandrelcam_put_Roi(Handle(), 64, 32, 320, 240), S_OK);
    EXPECT_TRUE(camera->Started());
    EXPECT_EQ(camera->startCameraCalls.load(), startsBefore) << "the camera itself keeps running";
    // Read after the region call has returned, so the three further grabs asked for below can only
    // come from the restarted stream.
    const uint32_t grabbed = camera->Counters().grabOk.load();
    EXPECT_TRUE(FramesOf(320, 240));
    EXPECT_TRUE(GrabbedAtLeast(grabbed + 3));

    uint32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(Vandrelcam_get_Roi(Handle(), &x, &y, &w, &h), S_OK);
    EXPECT_EQ(x, 64u);
    EXPECT_EQ(y, 32u);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);

    // Four zeros remove the region, and frames return to the full 640 x 480.
    ASSERT_EQ(Vandrelcam_put_Roi(Handle(), 0, 0, 0, 0), S_OK) << "cleared";
    EXPECT_TRUE(FramesOf(640, 480));
    EXPECT_EQ(camera->stop(), S_OK);
}

TEST_F(StreamRegionTest, TheSameRegionAgainAnswersOneAndLeavesTheStreamAlone) {
    StartWithRegions();
    ASSERT_EQ(Vandrelcam_put_Roi(Handle(), 64, 32, 320, 240), S_OK);
    ASSERT_TRUE(FramesOf(320, 240));
    ASSERT_EQ(camera->pipeline.correctionResets.load(), 1) << "the restart turned them off";
    // S_FALSE counts as success for SUCCEEDED(), so the exact value is compared. The reset counter
    // serves as the sign of a restart: it went to 1 with the first call and has to stay there.
    EXPECT_EQ(Vandrelcam_put_Roi(Handle(), 64, 32, 320, 240), S_FALSE);
    EXPECT_EQ(camera->pipeline.correctionResets.load(), 1) << "no restart";
    EXPECT_TRUE(FramesOf(320, 240));
    EXPECT_EQ(camera->stop(), S_OK);
}

TEST_F(StreamRegionTest, RegionCallsFromTheCamerasOwnCallbackAreRefused) {
    std::atomic<HRESULT> fromCallback{0};
    std::atomic<bool> asked{false};
    // Installed before the start: the callback thread reads it.
    sizes.onFrame = [&] {
        // The hook runs for each video frame; the exchange lets only the first one make the call.
        if (asked.exchange(true)) return;
        fromCallback = Vandrelcam_put_Roi(Handle(), 64, 32, 320, 240);
    };
    StartWithRegions();
    // Zero stands for "no answer yet". As S_OK is zero too, a call that wrongly succeeded would
    // end in a timeout here.
    ASSERT_TRUE(WaitFor([&] { return fromCallback.load() != 0; }));
    EXPECT_EQ(fromCallback.load(), RPC_E_WRONG_THREAD);
    EXPECT_TRUE(camera->Device()->RegionRect().IsZero()) << "nothing changed";
    EXPECT_FALSE(camera->Settings()->findInt<int32_t>("roi2")) << "no key written";
    EXPECT_TRUE(camera->Started());
    EXPECT_EQ(camera->stop(), S_OK);
}

TEST_F(StreamRegionTest, TheResolutionDoesNotChangeWhileStreaming) {
    StartWithRegions();
    EXPECT_EQ(Vandrelcam_put_eSize(Handle(), 0), E_UNEXPECTED);
    EXPECT_EQ(Vandrelcam_put_eSize(Handle(), StreamCamera::kResolution), E_UNEXPECTED)
        << "not even to the current one";
    EXPECT_EQ(Vandrelcam_put_Size(Handle(), info.res[0].width, 0), E_UNEXPECTED);
    // Starts at a value that is not the expected answer, so a getter that returned S_OK without
    // writing would be noticed.
    unsigned index = 9;
    EXPECT_EQ(Vandrelcam_get_eSize(Handle(), &index), S_OK);
    EXPECT_EQ(index, StreamCamera::kResolution);
    EXPECT_EQ(camera->stop(), S_OK);
    // The same call that was refused above now succeeds, which ties the refusal to the running
    // stream and not to the index.
    EXPECT_EQ(Vandrelcam_put_eSize(Handle(), 0), S_OK);
    EXPECT_EQ(camera->ResolutionIndex(), 0u);
}

TEST_F(StreamRegionTest, SeveralRegionsNeedADeviceThatReadsThem) {
    StartWithRegions();
    // Parallel arrays, one column per region: 64 x 64 at (0, 0) and 128 x 96 at (64, 32). The
    // refusal must come before anything is stored or restarted, hence the checks of the list and
    // of the stream after it.
    const unsigned x[] = {0, 64}, y[] = {0, 32}, w[] = {64, 128}, h[] = {64, 96};
    EXPECT_EQ(Vandrelcam_put_RoiN(Handle(), x, y, w, h, 2), E_NOTIMPL);
    EXPECT_TRUE(camera->Device()->RegionList().empty());
    EXPECT_TRUE(camera->Started());
    EXPECT_EQ(camera->stop(), S_OK);
}

}  // namespace
}  // namespace vandrel::test
