// The stream exports over the simulated Model06 camera object: their
// argument rules and the hand-over to the camera.
#include "api/stream_fixture.h"

namespace vandrel::test {
namespace {

class StreamExportsTest : public StreamTest {
  protected:
    // Reads camera on each call, so after a test closes one camera and builds another the handle
    // refers to the new one.
    HVandrelcam Handle() { return HandleOf(static_cast<ICam*>(camera)); }
};

// These do nothing but are not null, so a start gets past the callback check. Two are needed
// because the push modes take different frame records.
void IgnoreFrame(const void*, const OrvixcamFrameInfoV2*, int, void*) {}
void IgnoreHeaderFrame(const void*, const OrvixcamImageHeader*, int, void*) {}

TEST_F(StreamExportsTest, NullHandlesAndCallbacksAreRefused) {
    EXPECT_EQ(Vandrelcam_StartPushMode(nullptr, &IgnoreHeaderFrame, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPushModeV2(nullptr, &IgnoreFrame, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPullModeWithCallback(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Stop(nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Pause(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Flush(nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Snap(nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Trigger(nullptr, 1), E_INVALIDARG);
    // Close returns nothing to compare; the check is that a null handle gets through the call.
    Vandrelcam_Close(nullptr);
    Build();
    EXPECT_EQ(Vandrelcam_StartPushMode(Handle(), nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPushModeV2(Handle(), nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPushModeV3(Handle(), nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // The refused starts must not have left the camera half started.
    EXPECT_FALSE(camera->Started());
}

TEST_F(StreamExportsTest, PullModeWithoutACallbackIsPullModeAllTheSame) {
    Build();
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(Handle(), nullptr, nullptr), S_OK);
    EXPECT_TRUE(camera->PullMode());
    EXPECT_EQ(camera->Queues().BackCount(), static_cast<size_t>(camera->BackendDequeLength()));
    EXPECT_EQ(Vandrelcam_Pause(Handle(), 7), S_OK);
    EXPECT_TRUE(camera->Paused()) << "any non-zero value pauses";
    EXPECT_EQ(Vandrelcam_Pause(Handle(), 1), S_FALSE);
    EXPECT_EQ(Vandrelcam_Stop(Handle()), S_OK);
    // Stopping a camera that is already stopped also answers S_OK, unlike the repeated pause
    // above, which answers S_FALSE.
    EXPECT_EQ(Vandrelcam_Stop(Handle()), S_OK);
    EXPECT_FALSE(camera->Started());
}

TEST_F(StreamExportsTest, StopFromTheCamerasOwnCallbackIsRefused) {
    Build();
    // Atomic because the callback writes it while the test polls it. Zero means no answer yet, and
    // S_OK is zero too, so a stop that was wrongly accepted would show up as a failed wait.
    std::atomic<HRESULT> fromCallback{0};
    events.onEvent = [&](unsigned code) {
        if (code == VANDRELCAM_EVENT_NOPACKETTIMEOUT) fromCallback = Vandrelcam_Stop(Handle());
    };
    ASSERT_EQ(
        Vandrelcam_StartPushModeV3(Handle(), &IgnoreFrame, nullptr, &EventLog::Callback, &events),
        S_OK);
    camera->pipeline.Script({-3});
    ASSERT_TRUE(WaitFor([&] { return fromCallback.load() != 0; }));
    EXPECT_EQ(fromCallback.load(), RPC_E_WRONG_THREAD);
    // The lambda refers to the local fromCallback, while events belongs to the fixture and
    // outlives it, so the lambda is detached before the test ends.
    events.onEvent = nullptr;
    EXPECT_TRUE(camera->Started());
    EXPECT_EQ(Vandrelcam_Stop(Handle()), S_OK);
}

TEST_F(StreamExportsTest, SnapAndTriggerPassTheirArguments) {
    Build();
    ASSERT_EQ(Vandrelcam_StartPushModeV2(Handle(), &IgnoreFrame, nullptr), S_OK);
    EXPECT_EQ(Vandrelcam_SnapN(Handle(), 1, 0), E_INVALIDARG) << "count 0";
    EXPECT_EQ(Vandrelcam_Snap(Handle(), 9), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Trigger(Handle(), 0x10002), E_UNEXPECTED) << "video mode";
    camera->stop();
    // The flag is set before Build so that the second camera is made from the changed model
    // information. The first one is closed and its pointer dropped beforehand.
    info.flag |= MF_TRIGGER_SINGLE;
    camera->Close();
    camera = nullptr;
    Build();
    // 0x10001 narrows to 1, which a single-trigger model accepts.
    EXPECT_EQ(Vandrelcam_Trigger(Handle(), 0x10001), E_UNEXPECTED);
    // 0x10002 narrows to 2, which is refused as an argument, whereas 0x10001 passed that check and
    // failed with E_UNEXPECTED. The two codes show that the count is judged first here.
    EXPECT_EQ(Vandrelcam_Trigger(Handle(), 0x10002), E_INVALIDARG);
    // Starts at a value other than the expected 0, so the check proves that the call wrote the
    // output.
    int realTime = 5;
    EXPECT_EQ(Vandrelcam_get_RealTime(Handle(), &realTime), S_OK);
    EXPECT_EQ(realTime, 0);
    EXPECT_EQ(Vandrelcam_get_RealTime(Handle(), nullptr), E_POINTER);
}

TEST_F(StreamExportsTest, CloseOfAStreamingCameraStopsItFirst) {
    Build();
    ASSERT_EQ(Vandrelcam_StartPushModeV2(Handle(), &IgnoreFrame, nullptr), S_OK);
    // Waits for grabbed frames so that the close meets a stream that is really running.
    ASSERT_TRUE(GrabbedAtLeast(2));
    Vandrelcam_Close(Handle());
    camera = nullptr;
    // Close must destroy the camera object as well as stop it, and the simulated host must have no
    // handle left open.
    EXPECT_EQ(StreamCamera::Live(), 0);
    EXPECT_EQ(cam.Host().openHandles, 0);
}

}  // namespace
}  // namespace vandrel::test
